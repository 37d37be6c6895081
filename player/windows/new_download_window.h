// The new-download dialog's window: the URL, the file name and the storage
// folder of a new download.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class NewDownloadWindow : public ui::Window {
public:
    NewDownloadWindow() : ui::Window(ui::WindowSpec{"DJ音乐下载", {0, 0, 534, 200}, true}) {}

    ui::Label 标签EX1{*this, "标签EX1", {23, 31, 66, 25}, "下载地址："};
    ui::EditBox 编辑框_下载地址{*this, "编辑框_下载地址", {93, 31, 418, 25}, "http://"};
    ui::Label 标签EX2{*this, "标签EX2", {23, 67, 66, 25}, "文件名称："};
    ui::EditBox 编辑框_文件名称{*this, "编辑框_文件名称", {93, 67, 418, 25}, "index.html"};
    ui::Label 标签EX3{*this, "标签EX3", {23, 104, 66, 21}, "存储路径："};
    ui::ComboBox 组合框_储存路径{*this, "组合框_储存路径", {93, 103, 331, 24}};
    ui::Button 按钮_更改目录{*this, "按钮_更改目录", {439, 102, 72, 24}, "更改"};
    // The verdicts of the URL check and of the folder check.
    ui::Label 标签_错误提示{*this, "标签_错误提示", {96, 134, 254, 24}, "信息提示"};
    ui::Button 按钮_立即下载{*this, "按钮_立即下载", {359, 134, 72, 24}, "立即下载"};
    ui::Button 按钮取消下载{*this, "按钮取消下载", {439, 134, 72, 24}, "取消"};
    ui::Label 标签_磁盘空间{*this, "标签_磁盘空间", {22, 165, 488, 24}, "信息提示"};
};

}  // namespace vd
