#include "player/playlist/tree_events.h"

#include "common/hooks.h"
#include "platform/ui/controls/tree_list.h"
#include "player/catalogue_widgets.h"
#include "player/later_parts.h"
#include "player/playback/playback_state.h"
#include "player/player_windows.h"
#include "player/playlist/playlist_files.h"
#include "player/playlist/playlist_rows.h"
#include "player/playlist/playlist_state.h"
#include "player/shared_state.h"

#include <optional>
#include <string>

namespace vd {
namespace {

constexpr int kDeleteMarkIcon = 10;

void clearSelection(ui::TreeList& tree) {
    for (int r = 1, rows = tree.rowCount(); r <= rows; ++r)
        if (tree.flag(r, 1)) tree.flipFlag(r, 1);
}

// The delete mark stays on the row it was on, wherever that row moved.
void followRemovedRow(int row) {
    if (hoverRow == row) hoverRow = 0;
    else if (hoverRow > row) --hoverRow;
}

// Removes a playlist entry or a collected album with its row; false for a
// header or a row that no longer exists.
bool deleteTreeRow(int row) {
    std::lock_guard lists(playlistLock);
    ui::TreeList& tree = playlistTree();
    int g = findAlbumGroupRow();
    if (g == 0 || row < g) {
        int entry = row - 1;
        std::optional<int> left = playlist.update([&](auto& songs) -> std::optional<int> {
            if (entry < 1 || entry > static_cast<int>(songs.size())) return std::nullopt;
            songs.erase(songs.begin() + (entry - 1));
            return static_cast<int>(songs.size());
        });
        if (!left) return false;
        tree.removeRow(row);
        // currentIndex keeps naming the same song; when that song itself went, the
        // next one moves into its place and "next" plays it.
        int current = currentIndex.load();
        if (current >= entry) currentIndex = current - 1;
        showPlaylistCount(*left);
    } else {
        int j = row - g;
        std::optional<int> left = favouriteAlbumIds.update([&](auto& ids) -> std::optional<int> {
            if (j < 1 || j > static_cast<int>(ids.size())) return std::nullopt;
            ids.erase(ids.begin() + (j - 1));
            return static_cast<int>(ids.size());
        });
        if (!left) return false;  // the header itself, or no such album
        tree.removeRow(row);
        showAlbumCount(*left);
    }
    followRemovedRow(row);
    tree.redraw();
    return true;
}

}  // namespace

void handleTreeCellClick(int row, int column) {
    if (row <= 1) {
        clearSelection(playlistTree());
        return;
    }
    if (column == treeColumns[6]) {
        if (deleteTreeRow(row)) savePlaylists(0);
        return;
    }
    hooks::spawn([row] { playTreeRow(row); });
}

void playTreeRow(int row) {
    std::lock_guard play(listPlayLock);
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
        int index = albumChart.read([&](const auto& chart) {
            for (std::size_t i = 0; i < chart.size(); ++i)
                if (chart[i].key == key) return static_cast<int>(i) + 1;
            return 0;
        });
        auto open = laterParts().openAlbumWindow;
        if (index != 0 && open) hooks::spawn([open, index] { open(index); });
        return;
    }
    if (!song) return;
    switchInProgress = 1;
    currentIndex = row - 1;
    windows().mainWindow.透明标签歌标题.setText(song->f3);
    currentSong.set(*song);
    hooks::spawn(startPlaybackDebounced);
}

void showTreeHoverIcon(int row) {
    std::lock_guard lists(playlistLock);
    if (row <= 1 || row == hoverRow || row == findAlbumGroupRow()) return;
    ui::TreeList& tree = playlistTree();
    if (hoverRow > 1) tree.setCellIcon(hoverRow, treeColumns[6], 0);
    hoverRow = row;
    tree.setCellIcon(row, treeColumns[6], kDeleteMarkIcon);
}

}  // namespace vd
