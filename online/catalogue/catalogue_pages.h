// The six catalogue lists, filled page by page: pages the server sends, pages
// seen before shown again from the song cache, and the paging controls below
// the category lists. Each list keeps the records of its rows, so a click finds
// the song of the row that was clicked.
#pragma once

#include "common/records.h"
#include "online/session/reply.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd {
class PlayerCore;
namespace ui {
class ListView;
}
}  // namespace vd

namespace vd::online {

class ServerSession;
class SongCache;

// The most song lines one page or search reply may bring (a setting).
std::size_t maxPageRows();

class CataloguePages {
public:
    static constexpr int kRowsPerPage = 14;

    CataloguePages(PlayerCore& player, ServerSession& session, SongCache& cache);

    // The paging buttons and the tab change. UI thread, before the main window loads.
    void bind();
    // The catalogue-page reply: every element a song line.
    void addReplyHandlers();

    // One page of the server, on the connection's worker; lines that are short
    // or name no list 1 to 6 are skipped.
    void addPage(const FieldsReply& reply);
    void addCatalogueSong(const SongRecord& song);
    void requestCataloguePage(int list, int page);
    void showCachedPage(int list, int page);
    void showNextPage(int list);
    void showPreviousPage(int list);
    void refreshPagingControls(int list);
    void onCatalogueTabChanged(int tab);
    // UI thread: the last pages came ("总页数"), perhaps after the tab was chosen.
    void onLastPagesChanged();

    // The record of a row of list 1..6; nothing for a row it does not have.
    std::optional<SongRecord> rowSong(int list, int row) const;
    ui::ListView* listView(int list) const;
    // True when no playlist entry has this song id.
    bool isIdNotInPlaylist(const std::string& id) const;

private:
    void fillCatalogueRow(ui::ListView& view, int list, int row, const SongRecord& song);
    void appendRow(int list, const SongRecord& song);
    void clearList(int list);

    PlayerCore& player_;
    ServerSession& session_;
    SongCache& cache_;
    // Keeps each list's rows and their records in step; held only for list writes.
    mutable std::mutex rowsLock_;
    std::array<std::vector<SongRecord>, 7> rows_;  // lists 1..6
};

}  // namespace vd::online
