// Account, online time and the download task list.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class InfoCenterWindow : public ui::Window {
public:
    InfoCenterWindow() : ui::Window(ui::WindowSpec{"信息中心", {0, 0, 371, 414}, true}) {}

    ui::DrawingBoard 画板天气{*this, "画板天气", {-44, 2, 240, 212}};
    ui::Label 透明温馨提示{*this, "透明温馨提示", {88, 25, 137, 78}};
    ui::Label 透明成功试听{*this, "透明成功试听", {9, 9, 53, 19}};
    ui::Label 透明成功在线{*this, "透明成功在线", {92, 9, 53, 19}};
    ui::Button 图形按钮1{*this, "图形按钮1", {256, 65, 80, 35}, "充值DJ币"};

    ui::Timer 时钟在线时长{*this, "时钟在线时长"};
    ui::Timer 时钟更新进度{*this, "时钟更新进度"};
};

}  // namespace vd
