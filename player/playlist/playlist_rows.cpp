#include "player/playlist/local_playlists.h"

#include "platform/ui/controls/tree_list.h"
#include "player/list_cells.h"
#include "player/windows/catalogue_widgets.h"
#include "player/windows/main_window.h"

#include <algorithm>

namespace vd {
ui::TreeList& LocalPlaylists::tree() { return main_.树形列表框歌曲专辑; }

int LocalPlaylists::treeColumn(int i) const { return catalogue_.treeColumns[i]; }

void LocalPlaylists::showPlaylistCount(int entries) {
    tree().setCellText(1, treeColumn(tree_column::kCaption),
                       "本地和网络播放歌曲  DJ音乐：( " + std::to_string(entries) + " )首");
}

void LocalPlaylists::showAlbumCount(int albums) {
    int g = findAlbumGroupRow();
    if (g != 0)
        tree().setCellText(g, treeColumn(tree_column::kCaption),
                           "专辑收藏  收藏：( " + std::to_string(albums) + " )张");
}

void LocalPlaylists::addPlaylistRow(const std::string& title, bool isNetwork) {
    std::lock_guard lists(playlistLock);
    ui::TreeList& t = tree();
    int entries = playlist.read([](const auto& songs) { return static_cast<int>(songs.size()); });
    int row = t.appendChildRow(1);
    if (isNetwork) t.setCellIcon(row, treeColumn(tree_column::kNetworkIcon), list_icon::kCollected);
    else t.setCellIcon(row, treeColumn(tree_column::kLocalIcon), list_icon::kLocalFile);
    t.setCellText(row, treeColumn(tree_column::kTitle), title);
    showPlaylistCount(entries);
    t.redraw();
}

void LocalPlaylists::addCollectedAlbum(std::int32_t albumId, const std::string& name) {
    std::lock_guard lists(playlistLock);
    if (!isAlbumNotCollected(albumId)) return;
    ui::TreeList& t = tree();
    int g = findAlbumGroupRow();
    if (g == 0) return;  // without its header an album row could not be paired with its id
    int albums = favouriteAlbumIds.update([&](auto& ids) {
        ids.push_back(albumId);
        return static_cast<int>(ids.size());
    });
    int row = t.appendChildRow(g);
    t.setCellText(row, treeColumn(tree_column::kTitle), name);
    t.setCellIcon(row, treeColumn(tree_column::kAlbumIcon), list_icon::kAlbum);
    showAlbumCount(albums);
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

int LocalPlaylists::findAlbumGroupRow() {
    const ui::TreeList& t = tree();
    int groups = 0;
    for (int r = 1, rows = t.rowCount(); r <= rows; ++r)
        if (t.isGroupRow(r) && ++groups == 2) return r;
    return 0;
}

}  // namespace vd
