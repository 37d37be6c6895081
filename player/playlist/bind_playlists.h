// Connects the local playlists to the main window and to the start-up.
#pragma once

namespace vd {

// Binds the open button and the tree's clicks and hover. Call once the windows
// are installed (after setWindows), before the main window loads.
void bindPlaylists();

}  // namespace vd
