// The player's pictures drawn the old way, straight with QPainter: what the
// pictures drawn through the UI layer's painter must still look like.
#pragma once

#include "player/artwork.h"

namespace vd::test::artwork_reference {

ui::Picture listIcon(int number);
ui::Picture transport(artwork::Transport which);
ui::Picture trayIcon();
ui::Picture openButton(bool hovered);
ui::Picture dayPicture();
ui::Picture nightPicture();

}  // namespace vd::test::artwork_reference
