// The server's notice pop-up.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class NoticeWindow : public ui::Window {
public:
    // Unlike the catalogue windows, its spec gives an empty title and two false flags, as the tray
    // panel's does.
    NoticeWindow() : ui::Window(ui::WindowSpec{"", {0, 0, 320, 177}, false, false}) {}

    ui::Label 透明标签标题{*this, "透明标签标题", {32, 13, 255, 22}};
    ui::Label 透明标签内容{*this, "透明标签内容", {44, 45, 232, 93}};
    ui::Button 图形按钮1{*this, "图形按钮1", {185, 131, 93, 24}, "关闭"};
};

}  // namespace vd
