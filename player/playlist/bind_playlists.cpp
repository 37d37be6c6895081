#include "player/playlist/bind_playlists.h"

#include "player/later_parts.h"
#include "player/player_windows.h"
#include "player/playlist/local_files.h"
#include "player/playlist/playlist_files.h"
#include "player/playlist/tree_events.h"

namespace vd {

void bindPlaylists() {
    LaterParts& later = laterParts();
    later.addLocalFiles = addLocalFiles;
    later.savePlaylists = savePlaylists;
    later.loadPlaylists = loadPlaylists;

    MainWindow& main = windows().mainWindow;
    main.按钮打开.onClick = addLocalFiles;
    main.树形列表框歌曲专辑.onCellClick = handleTreeCellClick;
    main.树形列表框歌曲专辑.onHover = showTreeHoverIcon;
}

}  // namespace vd
