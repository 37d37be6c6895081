// How the programs' windows reach an X server. Call before the QApplication is made.
#pragma once

namespace vd::ui {

// Windows are painted through ordinary X requests, not shared memory: with a
// shared image, each repaint of a region the server may still be reading (the
// spectrum, every frame) first waits for a round trip to the server. A board's
// frame is a few kilobytes on the socket. A QT_XCB_NO_MITSHM already set is kept.
void paintWithoutSharedMemory();

}  // namespace vd::ui
