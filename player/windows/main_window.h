// The player.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class MainWindow : public ui::Window {
public:
    MainWindow() : ui::Window(ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}, true}) {}
};

}  // namespace vd
