// The server's notice pop-up.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class NoticeWindow : public ui::Window {
public:
    NoticeWindow() : ui::Window(ui::WindowSpec{"", {0, 0, 320, 177}, false}) {}
};

}  // namespace vd
