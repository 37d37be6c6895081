// The album window: one album of the chart with its tracks and related albums.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class AlbumWindow : public ui::Window {
public:
    AlbumWindow() : ui::Window(ui::WindowSpec{"专辑", {0, 0, 556, 430}, true}) {
        标签简介.placeOn(分组框EX1, 0, 6, 32);
        图片框相关EX.placeOn(分组框相关, 0, 25, 31);
    }

    // The window's skin element: its picture, the album cover, is the window's ground.
    ui::PictureBox 窗口专辑EX{*this, "窗口专辑EX", {0, 0, 556, 430}};
    ui::PictureBox 图片框头像{*this, "图片框头像", {20, 32, 120, 120}};
    ui::PictureBox 图片框收藏{*this, "图片框收藏", {108, 152, 32, 22}};
    ui::GroupBox 分组框EX1{*this, "分组框EX1", {20, 169, 120, 136}, "专辑强推"};
    ui::Label 标签简介{*this, "标签简介", {6, 32, 107, 99}, "简介"};
    ui::ListView 超级列表框专辑{*this, "超级列表框专辑", {159, 32, 378, 273}};
    ui::GroupBox 分组框相关{*this, "分组框相关", {20, 306, 517, 101}, "相关专辑"};
    ui::PictureBox 图片框相关EX{*this, "图片框相关EX", {25, 31, 75, 58}};
};

}  // namespace vd
