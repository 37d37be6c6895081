// The tray panel: the pop-up window of the tray icon, with the song title, the
// transport's buttons and the account and exit items.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class TrayPopupWindow : public ui::Window {
public:
    TrayPopupWindow() : ui::Window(ui::WindowSpec{"", {0, 0, 155, 171}, false, false}) {}

    ui::Label 透明标签歌标题1{*this, "透明标签歌标题1", {8, 8, 139, 40}};
    ui::Button 按钮后退1{*this, "按钮后退1", {18, 67, 25, 25}};
    ui::Button 按钮播放1{*this, "按钮播放1", {59, 60, 38, 38}};
    ui::Button 按钮快进1{*this, "按钮快进1", {112, 67, 25, 25}};
    ui::ListBox 列表框EX1{*this, "列表框EX1", {0, 111, 155, 58}};
};

}  // namespace vd
