// The search results window: the songs the last search found.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class SearchResultsWindow : public ui::Window {
public:
    SearchResultsWindow() : ui::Window(ui::WindowSpec{"霁风DJ音乐搜索结果", {0, 0, 338, 435}, true}) {
        窗口搜索ex.setVisible(false);
        图片框沙漏.setVisible(false);
    }

    // The window's skin element: its picture is what the flip turns.
    ui::PictureBox 窗口搜索ex{*this, "窗口搜索ex", {0, -20, 60, 60}};
    ui::Label 标签EX1{*this, "标签EX1", {123, 5, 131, 16}, "（右击可下载或收藏）"};
    ui::ListBox 列表框搜索{*this, "列表框搜索", {12, 32, 313, 382}};
    ui::PictureBox 图片框沙漏{*this, "图片框沙漏", {136, 200, 64, 64}};
    ui::PopupMenu 文件{"文件", {"下载", "收藏"}};
};

}  // namespace vd
