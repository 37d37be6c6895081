// What the playlist tree does when a cell is clicked or a row is hovered.
#pragma once

namespace vd {

// UI thread. Row 1 (or none) clears the selection; the delete column removes
// a playlist entry or a collected album with its row and saves; any other
// column plays the row on a thread of its own.
void handleTreeCellClick(int row, int column);

// Thread body: a playlist row becomes `currentSong` and is handed to the
// transport; a collected album's row opens its album window when the album
// chart holds it. Holds listPlayLock throughout.
void playTreeRow(int row);

// UI thread: moves the delete mark to the hovered row (never to a header).
void showTreeHoverIcon(int row);

}  // namespace vd
