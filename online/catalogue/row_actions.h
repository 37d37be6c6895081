// What a click in a catalogue list's cell does: play (and mark and count) the
// row's song, download it, or collect it into the playlist. The click is taken
// on the UI thread and carried out by the list plays; a question or panel it
// needs is shown only after the list-play lock is let go.
#pragma once

#include "common/records.h"

#include <string>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class CataloguePages;
class Purchases;
class ServerSession;
class UsageCounters;

class RowActions {
public:
    RowActions(PlayerCore& player, ServerSession& session, CataloguePages& pages, Purchases& purchases,
               UsageCounters& counters);

    // The statistics timer. UI thread, before the main window loads.
    void bind();
    // The cell clicks of the six lists, once the start-up has made them.
    void bindLists();

    void recordSongListClick(int list, int row, int column);
    // A list-play handler.
    void handleSongListClick(int list, int row, int column);
    void collectSong(const SongRecord& song);
    void countUsage(const std::string& action, const SongRecord& song);
    void uploadStatistics();

private:
    void markAuditionRow(int list, int row);
    // Moves the download mark; false when the user is not logged in.
    bool markDownloadRow(int list, int row, const SongRecord& song);
    bool collectFromList(int list, int row, const SongRecord& song);
    // Appends the song and its row, shows the playlist and counts the collect; does not save.
    void addToPlaylist(const SongRecord& song);

    PlayerCore& player_;
    ServerSession& session_;
    CataloguePages& pages_;
    Purchases& purchases_;
    UsageCounters& counters_;
    // The row marks; only the list plays touch them.
    int auditionList_ = 0;
    int auditionRow_ = 0;
    int downloadRow_ = 0;
};

}  // namespace vd::online
