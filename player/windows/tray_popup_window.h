// The tray panel.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class TrayPopupWindow : public ui::Window {
public:
    TrayPopupWindow() : ui::Window(ui::WindowSpec{"", {0, 0, 155, 171}, false}) {}
};

}  // namespace vd
