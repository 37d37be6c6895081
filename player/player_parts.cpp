/*
 * Installs the windows before binding, since bindPlaylists reads them through windows(), which
 * throws until setWindows ran.
 */
#include "player/player_parts.h"

#include "player/playback/transport.h"
#include "player/playlist/bind_playlists.h"
#include "player/player_windows.h"

namespace vd {

void bindPlayerParts(PlayerWindows& windows) {
    setWindows(&windows);
    bindTransport(windows);
    bindPlaylists();
}

}  // namespace vd
