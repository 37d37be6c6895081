// The refresh of the launcher's files.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class LauncherUpdateWindow : public ui::Window {
public:
    LauncherUpdateWindow() : ui::Window(ui::WindowSpec{"完善更新程序", {0, 0, 355, 18}, true}) {}
};

}  // namespace vd
