#include "player/playlist/playlist_rows.h"

#include "player/catalogue_widgets.h"
#include "player/playback/playback_state.h"
#include "player/playlist/playlist_state.h"
#include "platform/ui/controls/tree_list.h"

#include <algorithm>

namespace vd {
namespace {
constexpr int kNetworkSongIcon = 6;
constexpr int kAlbumIcon = 8;
constexpr int kLocalFileIcon = 9;
}  // namespace

void showPlaylistCount(int entries) {
    playlistTree().setCellText(1, treeColumns[1], "本地和网络播放歌曲  DJ音乐：( " + std::to_string(entries) + " )首");
}

void showAlbumCount(int albums) {
    int g = findAlbumGroupRow();
    if (g != 0) playlistTree().setCellText(g, treeColumns[1], "专辑收藏  收藏：( " + std::to_string(albums) + " )张");
}

void addPlaylistRow(const std::string& title, int isNet) {
    std::lock_guard lists(playlistLock);
    ui::TreeList& tree = playlistTree();
    int entries = playlist.read([](const auto& songs) { return static_cast<int>(songs.size()); });
    int row = tree.appendChildRow(1);
    if (isNet == 1) tree.setCellIcon(row, treeColumns[2], kNetworkSongIcon);
    else tree.setCellIcon(row, treeColumns[5], kLocalFileIcon);
    tree.setCellText(row, treeColumns[3], title);
    showPlaylistCount(entries);
    tree.redraw();
}

void addCollectedAlbum(std::int32_t albumId, const std::string& name) {
    std::lock_guard lists(playlistLock);
    if (isAlbumNotCollected(albumId) == 0) return;
    ui::TreeList& tree = playlistTree();
    int g = findAlbumGroupRow();
    if (g == 0) return;  // without its header an album row could not be paired with its id
    int albums = favouriteAlbumIds.update([&](auto& ids) {
        ids.push_back(albumId);
        return static_cast<int>(ids.size());
    });
    int row = tree.appendChildRow(g);
    tree.setCellText(row, treeColumns[3], name);
    tree.setCellIcon(row, treeColumns[4], kAlbumIcon);
    showAlbumCount(albums);
    tree.redraw();
}

int isTitleNotInPlaylist(const std::string& title) {
    return playlist.read([&](const auto& songs) {
        return std::any_of(songs.begin(), songs.end(), [&](const SongRecord& s) { return s.f3 == title; }) ? 0 : 1;
    });
}

int isAlbumNotCollected(std::int32_t albumId) {
    return favouriteAlbumIds.read([&](const auto& ids) {
        return std::find(ids.begin(), ids.end(), albumId) != ids.end() ? 0 : 1;
    });
}

int findAlbumGroupRow() {
    const ui::TreeList& tree = playlistTree();
    int groups = 0;
    for (int r = 1, rows = tree.rowCount(); r <= rows; ++r)
        if (tree.isGroupRow(r) && ++groups == 2) return r;
    return 0;
}

}  // namespace vd
