// The launcher refresh window: the refresh of the launcher's files as a thin
// progress strip.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class LauncherUpdateWindow : public ui::Window {
public:
    LauncherUpdateWindow() : ui::Window(ui::WindowSpec{"完善更新程序", {0, 0, 355, 18}, true}) {}

    ui::ProgressBar 进度条EX1{*this, "进度条EX1", {0, 0, 355, 19}};
    ui::Label 标签进度{*this, "标签进度", {3, 1, 195, 16}, "0%"};
    ui::Label 标签下载速度{*this, "标签下载速度", {219, 2, 130, 14}, "速度："};
    ui::Timer 时钟1{*this, "时钟1"};
};

}  // namespace vd
