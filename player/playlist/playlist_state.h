// The local playlists' own globals. `playlist` itself lives with the transport
// (player/playback/playback_state.h), which steps through it.
#pragma once

#include "common/guarded.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace vd {

namespace ui {
class TreeList;
}

// Ids of the collected albums in the order they were collected; id j (from 1)
// is favouriteAlbumIds[j - 1] and is shown in the row j below the second header.
extern Guarded<std::vector<std::int32_t>> favouriteAlbumIds;

// Keeps `playlist`, `favouriteAlbumIds` and the tree's rows in step: entry i is
// row i + 1, album j is row (second header) + j. Held only for short list and
// tree changes, never while a box is open or anything waits for the UI thread.
// Never call savePlaylists while holding it.
extern std::recursive_mutex playlistLock;

// The tree row that shows the hover icon; 0 at start. Under playlistLock.
extern int hoverRow;

// The playlist tree of the main window.
ui::TreeList& playlistTree();

}  // namespace vd
