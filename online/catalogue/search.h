// The search box with its suggestions, the "搜索" request and the results
// window: a click plays a result, a right click offers to download or collect it.
#pragma once

#include "common/guarded.h"
#include "common/records.h"
#include "online/session/reply.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class CataloguePages;
class Purchases;
class RowActions;
class ServerSession;
class SongCache;

class Search {
public:
    Search(PlayerCore& player, ServerSession& session, SongCache& cache, CataloguePages& pages, Purchases& purchases,
           RowActions& rows);

    // UI thread, before the main window loads.
    void bind();
    // "输入" (suggestions) and "搜索" (results).
    void addReplyHandlers();

    void requestSuggestions();
    void startSearch();
    void copySuggestionToSearchBox();
    void fillSuggestions(const FieldsReply& reply);
    void fillSearchResults(const FieldsReply& reply);
    void showSearchResults();
    void playSearchResult(int item);
    void downloadMenuSong();
    void collectMenuSong();

    std::vector<SongRecord> results() const { return results_.get(); }

private:
    std::string typedSearchText() const;
    void moveSuggestion(int step);
    // The result at a list item; an item the results do not have gives nothing.
    std::optional<SongRecord> result(int item) const;

    PlayerCore& player_;
    ServerSession& session_;
    SongCache& cache_;
    CataloguePages& pages_;
    Purchases& purchases_;
    RowActions& rows_;
    Guarded<std::vector<SongRecord>> results_;
    std::atomic<int> resultRow_{0};  // the item last played
    std::atomic<int> menuRow_{0};    // the item last right-clicked
};

}  // namespace vd::online
