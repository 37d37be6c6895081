/*
 * Turns cell clicks in the six catalogue lists into playing, downloading or collecting the row's
 * song, and uploads usage counts on a timer. recordSongListClick runs on the UI thread: it shows
 * the clicked title and posts handleSongListClick to the list plays. handleSongListClick looks up
 * the row's record under listPlayLock and acts on it, and the login question, the purchase and the
 * playlist save run after that lock is released, as chosen through a Then value. The audition and
 * download marks are single rows held in members; moving a mark resets the old row's icon.
 */
#include "online/catalogue/row_actions.h"

#include "online/catalogue/catalogue_pages.h"
#include "online/catalogue/purchases.h"
#include "online/catalogue/usage_counters.h"
#include "online/session/server_session.h"
#include "platform/ui/desktop.h"
#include "player/list_cells.h"
#include "player/module.h"
#include "player/playback/list_plays.h"
#include "player/playback/transport.h"
#include "player/playlist/local_playlists.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <mutex>
#include <optional>

namespace vd::online {
namespace {

// List 6 takes its title from the trend columns, and a click in any of its columns plays.
constexpr int kTrendList = 6;
constexpr int kPlaylistTab = 2;

// The step handleSongListClick takes once the list-play lock is released.
enum class Then { Nothing, AskToLogIn, Buy, Save };

}  // namespace

RowActions::RowActions(PlayerCore& player, ServerSession& session, CataloguePages& pages, Purchases& purchases,
                       UsageCounters& counters)
    : player_(player), session_(session), pages_(pages), purchases_(purchases), counters_(counters) {}

void RowActions::bind() {
    player_.windows().mainWindow.时钟上传统计.onTick = [this] { uploadStatistics(); };
}

void RowActions::bindLists() {
    for (int list = 1; list <= 6; ++list)
        if (ui::ListView* view = pages_.listView(list)) {
            // The list number is captured by value, so each view's handler reports its own list.
            view->onCellClick = [this, list](int row, int column) { recordSongListClick(list, row, column); };
            // The keys and the wheel reach the list under the pointer.
            view->onMouseEnter = [view] { view->takeFocus(); };
        }
}

void RowActions::recordSongListClick(int list, int row, int column) {
    ui::ListView* view = pages_.listView(list);
    if (!view) return;
    // The title is read straight from the view, before the record lookup, so the label changes
    // even when the row is gone by the time the handler runs.
    std::string title = view->cellText(row, list == kTrendList ? trend_column::kTitle : song_column::kTitle);
    player_.windows().mainWindow.透明标签歌标题.setText(title);
    player_.listPlays().post([this, list, row, column] { handleSongListClick(list, row, column); });
}

void RowActions::handleSongListClick(int list, int row, int column) {
    Then then = Then::Nothing;
    SongRecord song;
    {
        std::lock_guard hold(player_.listPlays().listPlayLock);
        // The song of the row clicked; a row that is gone by now does nothing.
        std::optional<SongRecord> found = pages_.rowSong(list, row);
        if (!found) return;
        song = *found;
        if (list == kTrendList) {
            player_.transport().play(song, song.title());
        } else if (column <= song_column::kAudition) {  // the title and duration play too
            markAuditionRow(list, row);
            countUsage("试听", song);
            player_.transport().play(song, song.title());
        } else if (column == song_column::kDownload) {
            // A user who is not logged in gets the login question instead of a purchase, and the
            // download mark does not move.
            then = markDownloadRow(list, row, song) ? Then::Buy : Then::AskToLogIn;
        } else if (column == song_column::kCollect) {
            // Save only when the song was actually added to the playlist.
            then = collectFromList(list, row, song) ? Then::Save : Then::Nothing;
        }
    }
    // Boxes, panels and saving wait until the lock is let go.
    if (then == Then::AskToLogIn) ui::skinnedQuestionBox("敬请登录后点击下载，谢谢！", "温馨提示：", {"确认"});
    else if (then == Then::Buy) purchases_.buyOrDownloadSong(song);
    else if (then == Then::Save) player_.playlists().savePlaylists(false);
}

void RowActions::markAuditionRow(int list, int row) {
    player_.transport().loopMode = LoopMode::Off;
    // auditionList_ 0 means no audition yet; otherwise the earlier row, in whichever list it was,
    // gets the plain audition icon back if that list still reaches that row.
    if (auditionList_ != 0)
        if (ui::ListView* previous = pages_.listView(auditionList_); previous && auditionRow_ <= previous->rowCount())
            previous->setCellIcon(auditionRow_, song_column::kAudition, list_icon::kAudition);
    auditionList_ = list;
    auditionRow_ = row;
    if (ui::ListView* view = pages_.listView(list)) {
        view->setCellIcon(row, song_column::kAudition, list_icon::kAuditionPlaying);
    }
}

bool RowActions::markDownloadRow(int list, int row, const SongRecord& song) {
    if (!player_.state().loggedIn.load()) return false;
    ui::ListView* view = pages_.listView(list);
    // The old download mark is reset only within the list now clicked, and only for a row from 1
    // to its row count.
    if (view && downloadRow_ >= 1 && downloadRow_ <= view->rowCount()) {
        view->setCellIcon(downloadRow_, song_column::kDownload, list_icon::kDownload);
    }
    downloadRow_ = row;
    if (view) view->setCellIcon(row, song_column::kDownload, list_icon::kDownloadStarted);
    // Set here so the title is in place before buyOrDownloadSong runs after the lock.
    player_.state().currentUser.update([&](UserRecord& u) { u.nextDownloadTitle = song.title(); });
    return true;
}

// True when the song was added and the playlists are to be saved.
bool RowActions::collectFromList(int list, int row, const SongRecord& song) {
    ui::ListView* view = pages_.listView(list);
    if (!view) return false;
    // The collected icon is set even when the song is already there; the duplicate check goes by
    // the row's title text, not by id.
    view->setCellIcon(row, song_column::kCollect, list_icon::kCollected);
    if (!player_.playlists().isTitleNotInPlaylist(view->cellText(row, song_column::kTitle))) return false;
    addToPlaylist(song);
    return true;
}

void RowActions::addToPlaylist(const SongRecord& song) {
    {
        // playlistLock keeps the playlist and its rows in step; the tab switch and the count run
        // after it is released.
        std::lock_guard hold(player_.playlists().playlistLock);
        player_.playlists().playlist.update([&](auto& songs) { songs.push_back(song); });
        player_.playlists().addPlaylistRow(song.title(), true);
    }
    player_.windows().mainWindow.选择夹主.setCurrent(kPlaylistTab);
    countUsage("收藏", song);
}

void RowActions::collectSong(const SongRecord& song) {
    // Unlike a list click, which saves after the list-play lock is released, this saves at once.
    addToPlaylist(song);
    player_.playlists().savePlaylists(false);
}

void RowActions::countUsage(const std::string& action, const SongRecord& song) { counters_.count(action, song.id()); }

// The counts go only once they were sent; the report itself goes out every tick.
void RowActions::uploadStatistics() {
    // take empties the counters; when sendFields returns 0 the counts are given back, so the next
    // tick sends them again. With no counts, "统计" still goes out alone.
    std::vector<std::string> counts = counters_.take();
    std::vector<std::string> request{"统计"};
    request.insert(request.end(), counts.begin(), counts.end());
    if (session_.sendFields(request) == 0) counters_.giveBack(counts);
}

}  // namespace vd::online
