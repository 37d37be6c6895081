// The information centre window: the account, the online time, the album
// panel and the download task list.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

// At 371 pixels wide, the window shows only its left part; the album panel begins at x 380, beyond
// that width.
class InfoCenterWindow : public ui::Window {
public:
    // Each placeOn below passes the control's own left and top, so the coordinates in its
    // declaration become coordinates inside the new parent board or tab page.
    InfoCenterWindow() : ui::Window(ui::WindowSpec{"信息中心", {0, 0, 371, 414}, true}) {
        // 透明温馨提示 thus sits at 88,25 within 画板天气, which itself starts at x -44 on the window.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&透明温馨提示, &透明成功帐号})
            c->placeOn(画板天气, 0, c->rect().left, c->rect().top);
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{&透明成功试听, &透明成功在线, &透明成功金钱, &透明成功等级,
                                                 &透明成功上次时间, &透明成功注册时间, &透明成功专辑, &图形按钮1})
            c->placeOn(画板信息, 0, c->rect().left, c->rect().top);
        // The album panel's pages: choose what to do, create, choose an album, upload, manage.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&超级按钮创建新专辑, &超级按钮创建新专辑1})
            c->placeOn(高级选择夹1, 1, c->rect().left, c->rect().top);
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{&透明标签1, &编辑框专辑头像, &超级按钮头像, &编辑框专辑名称,
                                                 &编辑框封面地址, &按钮打开封面, &编辑框专辑介绍, &按钮创建专辑})
            c->placeOn(高级选择夹1, 2, c->rect().left, c->rect().top);
        for (ui::Control* c : std::initializer_list<ui::Control*>{&透明标签2, &图片框封面, &超级按钮确定专辑})
            c->placeOn(高级选择夹1, 3, c->rect().left, c->rect().top);
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{&按钮打开上传地址, &透明标签所选专辑, &超级按钮确认上传})
            c->placeOn(高级选择夹1, 4, c->rect().left, c->rect().top);
        标签限制1.placeOn(高级选择夹1, 5, 11, 375);
        // The three column widths add up to 348, within the list's 352.
        for (auto [caption, width] : {std::pair{"名称", 200}, {"大小", 70}, {"进度", 78}})
            超级列表框上传.addColumn({caption, width});
        // 50, 130 and 168 also add up to 348.
        for (auto [caption, width] : {std::pair{"序号", 50}, {"所属专辑", 130}, {"音乐名称", 168}})
            超级列表框音乐管理.addColumn({caption, width});
        // The limit notice lies on page 2 but starts hidden.
        标签限制.placeOn(高级选择夹1, 2, 64, 304);
        标签限制.setVisible(false);
        编辑框专辑介绍.setMultiLine(true);  // a few sentences, wrapped in its tall box
        组合框专辑.placeOn(高级选择夹1, 3, 147, 89);
        超级列表框上传.placeOn(高级选择夹1, 4, 13, 78);
        超级列表框音乐管理.placeOn(高级选择夹1, 5, 12, 41);
        // The 14×13 log-out spot at 98,116 ends at 112,129, inside the 128×136 avatar board.
        画板退出.placeOn(画板全头像, 0, 98, 116);
        // The six widths add up to 372, the list's full width.
        for (auto [caption, width] :
             {std::pair{"文件名", 94}, {"大小", 55}, {"进度", 55}, {"速度", 48}, {"剩余时间", 60}, {"已用时间", 60}})
            超级列表框1.addColumn({caption, width});
        // Of the toolbar, only 图形按钮_新建 stays enabled at construction.
        for (ui::Button* b : {&图形按钮_开始, &图形按钮_暂停, &图形按钮_删除, &图形按钮_目录}) b->setEnabled(false);
    }

    // The account summary on the day or night picture and below it.
    ui::DrawingBoard 画板天气{*this, "画板天气", {-44, 2, 240, 212}};
    ui::Label 透明温馨提示{*this, "透明温馨提示", {88, 25, 137, 78}};
    ui::Label 透明成功帐号{*this, "透明成功帐号", {59, 115, 183, 21}};
    ui::DrawingBoard 画板全头像{*this, "画板全头像", {195, 0, 128, 136}};
    // Spans the full 371-pixel width from y 134 to 244, where the download list begins.
    ui::DrawingBoard 画板信息{*this, "画板信息", {0, 134, 371, 110}};
    // These seven labels and 图形按钮1 end up on 画板信息, so their rectangles are relative to that board.
    ui::Label 透明成功试听{*this, "透明成功试听", {9, 9, 53, 19}};
    ui::Label 透明成功在线{*this, "透明成功在线", {92, 9, 53, 19}};
    ui::Label 透明成功金钱{*this, "透明成功金钱", {175, 9, 70, 19}};
    ui::Label 透明成功等级{*this, "透明成功等级", {9, 36, 150, 19}};
    ui::Label 透明成功专辑{*this, "透明成功专辑", {175, 36, 60, 19}};
    ui::Label 透明成功上次时间{*this, "透明成功上次时间", {9, 62, 240, 19}};
    ui::Label 透明成功注册时间{*this, "透明成功注册时间", {9, 86, 240, 19}};
    ui::Button 图形按钮1{*this, "图形按钮1", {256, 65, 80, 35}, "充值DJ币"};
    // Its declared position equals the one the constructor gives it on 画板全头像.
    ui::PictureBox 画板退出{*this, "画板退出", {98, 116, 14, 13}};  // the log-out spot
    // At 27 wide and 91 tall, it ends at x 361, inside the window's 371.
    ui::Button 按钮专辑管理{*this, "按钮专辑管理", {334, 21, 27, 91}, "专辑创建"};

    // The download task list and its toolbar on the strip below it.
    ui::ListView 超级列表框1{*this, "超级列表框1", {1, 244, 372, 125}};
    // A 372×44 strip from y 369 to 413, under the toolbar buttons that share its top and height.
    ui::Label 标签1{*this, "标签1", {1, 369, 372, 44}};
    // Each button is 41 wide; the first four start 41 apart, at x 4, 45, 86 and 127.
    ui::Button 图形按钮_新建{*this, "图形按钮_新建", {4, 369, 41, 44}, "新建"};
    ui::Button 图形按钮_开始{*this, "图形按钮_开始", {45, 369, 41, 44}, "开始"};
    ui::Button 图形按钮_暂停{*this, "图形按钮_暂停", {86, 369, 41, 44}, "暂停"};
    ui::Button 图形按钮_删除{*this, "图形按钮_删除", {127, 369, 41, 44}, "删除"};
    ui::Button 图形按钮_目录{*this, "图形按钮_目录", {165, 369, 41, 44}, "目录"};

    // The album panel, seen when the window is widened.
    ui::TabControl 高级选择夹1{
        *this, "高级选择夹1", {380, 11, 376, 401}, {"选择模式", "创建新专辑", "选择专辑", "上传音乐", "管理音乐"}};
    // Its declared position matches the constructor's placeOn on page 2.
    ui::Label 标签限制{*this, "标签限制", {64, 304, 256, 24}, "如需创建更多专辑，请发布更多原创歌曲！谢谢"};
    ui::ComboBox 组合框专辑{*this, "组合框专辑", {147, 89, 142, 20}};
    // At x 13 and 352 wide, it ends at 365, inside the panel's 376.
    ui::ListView 超级列表框上传{*this, "超级列表框上传", {13, 78, 352, 280}};
    ui::ListView 超级列表框音乐管理{*this, "超级列表框音乐管理", {12, 41, 352, 330}};
    ui::Button 超级按钮创建新专辑{*this, "超级按钮创建新专辑", {100, 128, 176, 48}, "创建新专辑"};
    ui::Button 超级按钮创建新专辑1{*this, "超级按钮创建新专辑1", {100, 232, 176, 48}, "已有新专辑"};
    // One blank line between the captions keeps each beside its edit in the skin's font.
    ui::Label 透明标签1{*this, "透明标签1", {17, 68, 62, 125}, "专辑头像：\n\n专辑名称：\n\n专辑封面：\n\n专辑介绍："};
    ui::EditBox 编辑框专辑头像{*this, "编辑框专辑头像", {80, 64, 224, 24}};
    ui::Button 超级按钮头像{*this, "超级按钮头像", {312, 64, 40, 24}, "打开"};
    ui::EditBox 编辑框专辑名称{*this, "编辑框专辑名称", {80, 101, 224, 24}};
    ui::EditBox 编辑框封面地址{*this, "编辑框封面地址", {80, 136, 224, 24}};
    ui::Button 按钮打开封面{*this, "按钮打开封面", {312, 136, 40, 24}, "打开"};
    ui::EditBox 编辑框专辑介绍{*this, "编辑框专辑介绍", {80, 174, 283, 63}};
    ui::Button 按钮创建专辑{*this, "按钮创建专辑", {16, 196, 56, 40}, "创建专辑"};
    ui::Label 透明标签2{*this, "透明标签2", {88, 89, 60, 20}, "选择专辑："};
    ui::PictureBox 图片框封面{*this, "图片框封面", {88, 124, 200, 152}};
    ui::Button 超级按钮确定专辑{*this, "超级按钮确定专辑", {89, 293, 200, 40}, "确定专辑"};
    ui::Button 按钮打开上传地址{*this, "按钮打开上传地址", {14, 45, 88, 26}, "批量选择音乐"};
    ui::Label 透明标签所选专辑{*this, "透明标签所选专辑", {124, 45, 237, 26}, "对应专辑："};
    ui::Button 超级按钮确认上传{*this, "超级按钮确认上传", {276, 363, 88, 26}, "确认上传"};
    ui::Label 标签限制1{*this, "标签限制1", {11, 375, 177, 18}, "鼠标右键点击可删除上传的音乐"};

    // initMainWindow sets this interval to 1000, and shutDownMainWindow sets it back to 0.
    ui::Timer 时钟在线时长{*this, "时钟在线时长"};
    // shutDownMainWindow sets this interval to 0 along with the other four timers.
    ui::Timer 时钟更新进度{*this, "时钟更新进度"};
};

}  // namespace vd
