/*
 * Wires the main window's open button and the playlist tree's click and hover events to
 * LocalPlaylists. A click on the delete column removes an entry or album under playlistLock and
 * saves only after the lock is released. A click anywhere else is posted to `plays_`, where
 * playTreeRow copies the row's record or album id under the lock and acts on it outside the lock.
 * `hoverRow` remembers which row carries the delete mark and shifts as rows are removed.
 */
#include "common/hooks.h"
#include "platform/ui/controls/tree_list.h"
#include "player/list_cells.h"
#include "player/module.h"
#include "player/playback/list_plays.h"
#include "player/playback/transport.h"
#include "player/playlist/local_playlists.h"
#include "player/shared_state.h"
#include "player/windows/catalogue_widgets.h"
#include "player/windows/main_window.h"

#include <optional>
#include <string>

namespace vd {
namespace {

void clearSelection(ui::TreeList& tree) {
    for (int r = 1, rows = tree.rowCount(); r <= rows; ++r)
        if (tree.flag(r, 1)) tree.flipFlag(r, 1);
}

}  // namespace

LocalPlaylists::LocalPlaylists(MainWindow& main, CatalogueWidgets& catalogue, SharedState& state, AudioPlayer& audio,
                               Transport& transport, ListPlays& plays, const ModuleCalls& calls)
    : main_(main), catalogue_(catalogue), state_(state), audio_(audio), transport_(transport), plays_(plays),
      calls_(calls) {}

void LocalPlaylists::bind() {
    main_.按钮打开.onClick = [this] { addLocalFiles(); };
    main_.树形列表框歌曲专辑.onCellClick = [this](int row, int column) { handleTreeCellClick(row, column); };
    main_.树形列表框歌曲专辑.onHover = [this](int row) { showTreeHoverIcon(row); };
}

// The delete mark stays on the row it was on, wherever that row moved.
void LocalPlaylists::followRemovedRow(int row) {
    // With the mark on row 7 and row 4 removed, the marked row is now row 6. Removing the marked
    // row itself drops the mark.
    if (hoverRow == row) hoverRow = 0;
    else if (hoverRow > row) --hoverRow;
}

// Removes a playlist entry or a collected album with its row; false for a
// header or a row that no longer exists.
bool LocalPlaylists::deleteTreeRow(int row) {
    std::lock_guard lists(playlistLock);
    ui::TreeList& t = tree();
    int g = findAlbumGroupRow();
    if (g == 0 || row < g) {
        // Row 3 is entry 2, stored at songs[1].
        int entry = row - 1;
        std::optional<int> left = playlist.update([&](auto& songs) -> std::optional<int> {
            // A stale row or the header row falls out of range here, and nothing is removed.
            if (entry < 1 || entry > static_cast<int>(songs.size())) return std::nullopt;
            songs.erase(songs.begin() + (entry - 1));
            return static_cast<int>(songs.size());
        });
        if (!left) return false;
        t.removeRow(row);
        transport_.entryRemoved(entry);
        showPlaylistCount(*left);
    } else {
        // With the header at row 10, row 12 is album 2, held at ids[1]; row 10 itself gives 0.
        int j = row - g;
        std::optional<int> left = favouriteAlbumIds.update([&](auto& ids) -> std::optional<int> {
            if (j < 1 || j > static_cast<int>(ids.size())) return std::nullopt;
            ids.erase(ids.begin() + (j - 1));
            return static_cast<int>(ids.size());
        });
        if (!left) return false;  // the header itself, or no such album
        t.removeRow(row);
        showAlbumCount(*left);
    }
    followRemovedRow(row);
    t.redraw();
    return true;
}

void LocalPlaylists::handleTreeCellClick(int row, int column) {
    if (row <= 1) {
        clearSelection(tree());
        return;
    }
    if (column == treeColumn(tree_column::kDeleteMark)) {
        // The save runs after deleteTreeRow has returned and released playlistLock, which
        // savePlaylists must not be called under.
        if (deleteTreeRow(row)) savePlaylists(false);
        return;
    }
    // The row is captured by number and may have moved by the time the task runs, so playTreeRow
    // checks it again.
    plays_.post([this, row] { playTreeRow(row); });
}

void LocalPlaylists::playTreeRow(int row) {
    std::lock_guard play(plays_.listPlayLock);
    std::optional<SongRecord> song;
    std::optional<std::int32_t> albumId;
    {
        std::lock_guard lists(playlistLock);
        int g = findAlbumGroupRow();
        if (g != 0 && row >= g) {
            int j = row - g;
            albumId = favouriteAlbumIds.read([&](const auto& ids) -> std::optional<std::int32_t> {
                if (j < 1 || j > static_cast<int>(ids.size())) return std::nullopt;
                return ids[j - 1];
            });
        } else {
            int entry = row - 1;
            song = playlist.read([&](const auto& songs) -> std::optional<SongRecord> {
                if (entry < 1 || entry > static_cast<int>(songs.size())) return std::nullopt;
                return songs[entry - 1];
            });
        }
    }

    if (albumId) {
        std::string key = std::to_string(*albumId);
        // The chart position counts from 1, so 0 means the album is not in the chart and nothing
        // opens.
        int index = state_.albumChart.read([&](const auto& chart) {
            for (std::size_t i = 0; i < chart.size(); ++i)
                if (chart[i].key == key) return static_cast<int>(i) + 1;
            return 0;
        });
        auto open = calls_.openAlbumWindow;
        if (index != 0 && open) hooks::spawn([open, index] { open(index); });
        return;
    }
    if (song) transport_.playPlaylistEntry(row - 1, *song);
}

void LocalPlaylists::showTreeHoverIcon(int row) {
    std::lock_guard lists(playlistLock);
    // Row 1, the album header and the row already marked get no new mark.
    if (row <= 1 || row == hoverRow || row == findAlbumGroupRow()) return;
    ui::TreeList& t = tree();
    if (hoverRow > 1) t.setCellIcon(hoverRow, treeColumn(tree_column::kDeleteMark), list_icon::kNone);
    hoverRow = row;
    t.setCellIcon(row, treeColumn(tree_column::kDeleteMark), list_icon::kDeleteMark);
}

}  // namespace vd
