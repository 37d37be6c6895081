/*
 * Assigns the playlist handlers to 按钮打开's click and 树形列表框歌曲专辑's cell-click and hover, reached
 * through windows(), which throws until the windows are installed.
 */
#include "player/playlist/bind_playlists.h"

#include "player/player_windows.h"
#include "player/playlist/local_files.h"
#include "player/playlist/playlist_files.h"
#include "player/playlist/tree_events.h"

namespace vd {

void bindPlaylists() {
    MainWindow& main = windows().mainWindow;
    main.按钮打开.onClick = addLocalFiles;
    main.树形列表框歌曲专辑.onCellClick = handleTreeCellClick;
    main.树形列表框歌曲专辑.onHover = showTreeHoverIcon;
}

}  // namespace vd
