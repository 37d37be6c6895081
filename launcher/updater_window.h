// The launcher's only window: the two versions, the release notes and the
// package download's progress.
#pragma once

#include "platform/ui/controls.h"

namespace vd::launcher {

class UpdaterWindow : public ui::Window {
public:
    UpdaterWindow() : ui::Window(ui::WindowSpec{"VEdodor更新程序", {50, 50, 450, 259}, true}) {
        // The notes may run to several lines; the user only reads them.
        编辑框更新说明.setMultiLine(true);
        编辑框更新说明.setReadOnly(true);
    }

    // The title the skinned frame draws.
    ui::Label 窗口EX1{*this, "窗口EX1", {14, 8, 419, 24}, "岚川DJ音乐-播放器更新程序"};
    ui::Label 标签官方{*this, "标签官方", {49, 37, 137, 26}, "官方："};
    ui::Label 标签版本{*this, "标签版本", {255, 37, 137, 26}, "本地："};
    ui::EditBox 编辑框更新说明{*this, "编辑框更新说明", {14, 68, 419, 104}, "正在清理目录下多余更新文件包"};
    ui::ProgressBar 进度条EX1{*this, "进度条EX1", {14, 181, 419, 32}};
    ui::Label 标签进度{*this, "标签进度", {182, 183, 88, 28}, "0%"};
    ui::Label 标签文件大小{*this, "标签文件大小", {15, 224, 130, 20}, "文件大小："};
    ui::Label 标签剩余时间{*this, "标签剩余时间", {154, 224, 138, 20}, "剩余时间："};
    ui::Label 标签下载速度{*this, "标签下载速度", {301, 224, 130, 20}, "下载速度："};
    ui::Timer 时钟1{*this, "时钟1"};
};

}  // namespace vd::launcher
