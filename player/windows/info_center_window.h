// Account, online time and the download task list.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class InfoCenterWindow : public ui::Window {
public:
    InfoCenterWindow() : ui::Window(ui::WindowSpec{"信息中心", {0, 0, 371, 414}, true}) {}
};

}  // namespace vd
