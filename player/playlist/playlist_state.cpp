/*
 * Defines the collected album ids, the list lock, the hover row and the tree accessor.
 */
#include "player/playlist/playlist_state.h"

#include "player/player_windows.h"

namespace vd {

Guarded<std::vector<std::int32_t>> favouriteAlbumIds;
std::recursive_mutex playlistLock;
int hoverRow = 0;

ui::TreeList& playlistTree() { return windows().mainWindow.树形列表框歌曲专辑; }

}  // namespace vd
