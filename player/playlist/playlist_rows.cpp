/*
 * Keeps the playlist tree's rows matched to `playlist` and `favouriteAlbumIds`. Each change takes
 * playlistLock, updates the guarded list, appends rows at the end of their group and writes the
 * new count into that group's header. Row 1 heads the playlist, so entry i is row i + 1. The
 * second top-level row heads the albums and is looked up again with findAlbumGroupRow on every
 * use. The two queries read a list under its own guard without taking playlistLock.
 */
#include "player/playlist/local_playlists.h"

#include "platform/ui/controls/tree_list.h"
#include "player/list_cells.h"
#include "player/windows/catalogue_widgets.h"
#include "player/windows/main_window.h"

#include "common/paths.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace vd {
ui::TreeList& LocalPlaylists::tree() { return main_.树形列表框歌曲专辑; }

int LocalPlaylists::treeColumn(int i) const { return catalogue_.treeColumns[i]; }

void LocalPlaylists::showPlaylistCount(int entries) {
    tree().setCellText(1, treeColumn(tree_column::kCaption),
                       "本地和网络播放歌曲  DJ音乐：( " + std::to_string(entries) + " )首");
}

void LocalPlaylists::showAlbumCount(int albums) {
    int g = findAlbumGroupRow();
    // A tree without the second header has nowhere to show the album count, so nothing is written.
    if (g != 0)
        tree().setCellText(g, treeColumn(tree_column::kCaption),
                           "专辑收藏  收藏：( " + std::to_string(albums) + " )张");
}

ui::TreeRow LocalPlaylists::playlistRow(const std::string& title, bool isNetwork) const {
    ui::TreeRow row;
    if (isNetwork) row.cells[treeColumn(tree_column::kNetworkIcon)].icon = list_icon::kCollected;
    else row.cells[treeColumn(tree_column::kLocalIcon)].icon = list_icon::kLocalFile;
    row.cells[treeColumn(tree_column::kTitle)].text = title;
    return row;
}

ui::TreeRow LocalPlaylists::albumRow(const std::string& name) const {
    ui::TreeRow row;
    row.cells[treeColumn(tree_column::kTitle)].text = name;
    row.cells[treeColumn(tree_column::kAlbumIcon)].icon = list_icon::kAlbum;
    return row;
}

void LocalPlaylists::addPlaylistRow(const std::string& title, bool isNetwork) {
    std::lock_guard lists(playlistLock);
    ui::TreeList& t = tree();
    // Counts the list as it stands, so the header is right only if the entry was appended before
    // this call.
    int entries = playlist.read([](const auto& songs) { return static_cast<int>(songs.size()); });
    t.appendChildRows(1, {playlistRow(title, isNetwork)});
    showPlaylistCount(entries);
    t.redraw();
}

void LocalPlaylists::addPlaylistEntries(std::vector<SongRecord> songs) {
    if (songs.empty()) return;
    std::lock_guard lists(playlistLock);
    std::vector<ui::TreeRow> rows;
    rows.reserve(songs.size());
    // The rows are built before the move below, because the moved-from records can no longer be
    // relied on for their titles and paths.
    for (const SongRecord& song : songs) rows.push_back(playlistRow(song.title(), paths::isNetworkPath(song.altUrl())));
    int entries = playlist.update([&](auto& list) {
        list.reserve(list.size() + songs.size());
        std::move(songs.begin(), songs.end(), std::back_inserter(list));
        return static_cast<int>(list.size());
    });
    // The rows are appended while the lock is still held, so no other add can slip in between the
    // entries and their rows.
    tree().appendChildRows(1, std::move(rows));
    showPlaylistCount(entries);
}

void LocalPlaylists::addCollectedAlbum(std::int32_t albumId, const std::string& name) {
    addCollectedAlbums({{albumId, name}});
}

void LocalPlaylists::addCollectedAlbums(const std::vector<CollectedAlbum>& albums) {
    std::lock_guard lists(playlistLock);
    ui::TreeList& t = tree();
    int g = findAlbumGroupRow();
    if (g == 0) return;  // without its header an album row could not be paired with its id
    std::vector<ui::TreeRow> rows;
    int count = favouriteAlbumIds.update([&](auto& ids) {
        // The set screens out both ids already held and repeats within this batch. With ids {5}
        // and albums 5, 7, 7, only one row for 7 is added and the count becomes 2.
        std::unordered_set<std::int32_t> collected(ids.begin(), ids.end());
        for (const CollectedAlbum& album : albums) {
            if (!collected.insert(album.id).second) continue;
            ids.push_back(album.id);
            rows.push_back(albumRow(album.name));
        }
        return static_cast<int>(ids.size());
    });
    // When nothing new was collected, the header and the drawing are left alone.
    if (rows.empty()) return;
    t.appendChildRows(g, std::move(rows));
    showAlbumCount(count);
    t.redraw();
}

bool LocalPlaylists::isTitleNotInPlaylist(const std::string& title) {
    return playlist.read([&](const auto& songs) {
        return std::none_of(songs.begin(), songs.end(), [&](const SongRecord& s) { return s.title() == title; });
    });
}

bool LocalPlaylists::isAlbumNotCollected(std::int32_t albumId) {
    return favouriteAlbumIds.read(
        [&](const auto& ids) { return std::find(ids.begin(), ids.end(), albumId) == ids.end(); });
}

int LocalPlaylists::findAlbumGroupRow() { return tree().groupRow(2); }

}  // namespace vd
