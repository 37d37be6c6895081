// The download list's own pictures: the row strip and the toolbar buttons.
#pragma once

#include "platform/ui/types.h"

namespace vd::downloads {

// 15 x 15, by index 0 to 4: a green arrow down, two pause bars, a clock, a cross, a green tick.
ui::Picture taskRowPicture(int index);

enum class Tool { New, Start, Pause, Delete, Folder };
// 16 x 16 icons of the toolbar buttons, plain or lit (hovered).
ui::Picture toolPicture(Tool tool, bool lit);

// 14 x 13: the log-out spot on the avatar.
ui::Picture logOutSpot();

}  // namespace vd::downloads
