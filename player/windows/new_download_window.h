// The new-download dialog.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class NewDownloadWindow : public ui::Window {
public:
    NewDownloadWindow() : ui::Window(ui::WindowSpec{"DJ音乐下载", {0, 0, 534, 200}, true}) {}
};

}  // namespace vd
