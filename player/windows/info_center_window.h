// Account, online time and the download task list.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class InfoCenterWindow : public ui::Window {
public:
    InfoCenterWindow() : ui::Window(ui::WindowSpec{"信息中心", {0, 0, 371, 414}, true}) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{&透明温馨提示, &透明成功帐号})
            c->placeOn(画板天气, 0, c->rect().left, c->rect().top);
        for (ui::Control* c : std::initializer_list<ui::Control*>{&透明成功试听, &透明成功在线, &透明成功金钱, &透明成功等级,
                                                                 &透明成功上次时间, &透明成功注册时间, &透明成功专辑, &图形按钮1})
            c->placeOn(画板信息, 0, c->rect().left, c->rect().top);
        标签限制.placeOn(高级选择夹1, 2, 64, 304);
        标签限制.setVisible(false);
        组合框专辑.placeOn(高级选择夹1, 3, 147, 89);
        超级列表框上传.placeOn(高级选择夹1, 4, 13, 78);
        超级列表框音乐管理.placeOn(高级选择夹1, 5, 12, 41);
        画板退出.placeOn(画板全头像, 0, 98, 116);
        for (auto [caption, width] : {std::pair{"文件名", 94}, {"大小", 55}, {"进度", 55}, {"速度", 48}, {"剩余时间", 60},
                                      {"已用时间", 60}})
            超级列表框1.addColumn({caption, width});
        for (ui::Button* b : {&图形按钮_开始, &图形按钮_暂停, &图形按钮_删除, &图形按钮_目录}) b->setEnabled(false);
    }

    // The account summary on the day or night picture and below it.
    ui::DrawingBoard 画板天气{*this, "画板天气", {-44, 2, 240, 212}};
    ui::Label 透明温馨提示{*this, "透明温馨提示", {88, 25, 137, 78}};
    ui::Label 透明成功帐号{*this, "透明成功帐号", {59, 115, 183, 21}};
    ui::DrawingBoard 画板全头像{*this, "画板全头像", {195, 0, 128, 136}};
    ui::DrawingBoard 画板信息{*this, "画板信息", {0, 134, 371, 110}};
    ui::Label 透明成功试听{*this, "透明成功试听", {9, 9, 53, 19}};
    ui::Label 透明成功在线{*this, "透明成功在线", {92, 9, 53, 19}};
    ui::Label 透明成功金钱{*this, "透明成功金钱", {175, 9, 70, 19}};
    ui::Label 透明成功等级{*this, "透明成功等级", {9, 36, 150, 19}};
    ui::Label 透明成功专辑{*this, "透明成功专辑", {175, 36, 60, 19}};
    ui::Label 透明成功上次时间{*this, "透明成功上次时间", {9, 62, 240, 19}};
    ui::Label 透明成功注册时间{*this, "透明成功注册时间", {9, 86, 240, 19}};
    ui::Button 图形按钮1{*this, "图形按钮1", {256, 65, 80, 35}, "充值DJ币"};
    ui::PictureBox 画板退出{*this, "画板退出", {98, 116, 14, 13}};  // the log-out spot
    ui::Button 按钮专辑管理{*this, "按钮专辑管理", {334, 21, 27, 91}, "专辑创建"};

    // The download task list and its toolbar on the strip below it.
    ui::ListView 超级列表框1{*this, "超级列表框1", {1, 244, 372, 125}};
    ui::Label 标签1{*this, "标签1", {1, 369, 372, 44}};
    ui::Button 图形按钮_新建{*this, "图形按钮_新建", {4, 369, 41, 44}, "新建"};
    ui::Button 图形按钮_开始{*this, "图形按钮_开始", {45, 369, 41, 44}, "开始"};
    ui::Button 图形按钮_暂停{*this, "图形按钮_暂停", {86, 369, 41, 44}, "暂停"};
    ui::Button 图形按钮_删除{*this, "图形按钮_删除", {127, 369, 41, 44}, "删除"};
    ui::Button 图形按钮_目录{*this, "图形按钮_目录", {165, 369, 41, 44}, "目录"};

    // The album panel, seen when the window is widened.
    ui::TabControl 高级选择夹1{*this, "高级选择夹1", {380, 11, 376, 401},
                                 {"选择模式", "创建新专辑", "选择专辑", "上传音乐", "管理音乐"}};
    ui::Label 标签限制{*this, "标签限制", {64, 304, 256, 24}, "如需创建更多专辑，请发布更多原创歌曲！谢谢"};
    ui::ComboBox 组合框专辑{*this, "组合框专辑", {147, 89, 142, 20}};
    ui::ListView 超级列表框上传{*this, "超级列表框上传", {13, 78, 352, 280}};
    ui::ListView 超级列表框音乐管理{*this, "超级列表框音乐管理", {12, 41, 352, 330}};

    ui::Timer 时钟在线时长{*this, "时钟在线时长"};
    ui::Timer 时钟更新进度{*this, "时钟更新进度"};
};

}  // namespace vd
