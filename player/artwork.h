// The player's own pictures, drawn at start-up in the sizes the windows use.
#pragma once

#include "platform/ui/types.h"

namespace vd::artwork {

// The ten list icons, numbered 1 to 10: grey and gold headphones, grey and pink
// download arrows, grey and red hearts, the trend badge, the album avatar, the
// local-file square and the dustbin.
ui::Picture listIcon(int number);

ui::Picture trayIcon();                 // 32 x 32
ui::Picture openButton(bool hovered);   // 26 x 22
ui::Picture dayPicture();               // 386 x 183, a sunny sky
ui::Picture nightPicture();             // 386 x 183, a night sky with a moon

}  // namespace vd::artwork
