// The main window: the player's transport, spectrum and volume, the catalogue
// tabs with the playlist tree, the search box, and the login, registration,
// purchase and top-up panels over them.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

// Every control is a member constructed with *this, so all of them exist, in declaration order,
// before the constructor body runs and moves some onto panels.
class MainWindow : public ui::Window {
public:
    // Members are built before this body runs, so placeOn can reach controls declared anywhere
    // below.
    MainWindow() : ui::Window(ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}, true}) {
        // The pop-ups and the waiting mark start hidden.
        画板登录.setVisible(false);
        // A picture box, not a drawing board, yet it serves as the registration panel's parent in
        // the second loop.
        图片框注册.setVisible(false);
        // Also declared with a height of 0.
        列表框显示搜索.setVisible(false);
        滑块条音量.setVisible(false);
        图片框等待.setVisible(false);
        // Each control passes its own declared left and top, so these rects are positions inside
        // 画板登录: 超级按钮登录关闭 at left 318 and width 24 ends at 342, within the board's 350.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&编辑框帐号, &编辑框密码, &图形按钮登录,
                                                                  &选择框自动登录, &透明注册, &超级按钮登录关闭})
            c->placeOn(画板登录, 0, c->rect().left, c->rect().top);
        // The registration close button reuses the {318, 8} corner on its own 350-wide panel.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&编辑框注册帐号, &编辑框注册密码, &编辑框注册密码2,
                                                                  &编辑框注册邮箱, &图形按钮注册, &超级按钮关闭})
            c->placeOn(图片框注册, 0, c->rect().left, c->rect().top);
        画板购买提示.setVisible(false);
        // Hidden on its own, so showing 画板购买提示 alone still leaves this button out until it is
        // shown separately.
        超级充值.setVisible(false);
        // Eight controls go on the purchase board; the label positions (left 122 or 180) are in
        // board coordinates.
        for (ui::Control* c : std::initializer_list<ui::Control*>{&透明标签购买名称, &透明标签所需DJ币,
                                                                  &透明标签拥有DJ币, &透明标签剩余DJ币, &超级充值,
                                                                  &超级按钮确认购买, &选择框不提示购买, &超级按钮关闭1})
            c->placeOn(画板购买提示, 0, c->rect().left, c->rect().top);
        画板充值.setVisible(false);
        // The three radio buttons have no text and are 15×13; the close button at left 479 and
        // width 21 ends exactly at the board's 500 edge.
        for (ui::Control* c :
             std::initializer_list<ui::Control*>{&单选框1元, &单选框10元, &单选框30元, &超级按钮充值, &超级按钮关闭2})
            c->placeOn(画板充值, 0, c->rect().left, c->rect().top);
        // Disabled to match 标签计算 starting at "1", with no page before the first.
        图形按钮最新上一页.setEnabled(false);
    }

    // The transport.
    ui::Label 透明标签歌标题{*this, "透明标签歌标题", {61, 40, 244, 31}, "dezoRO 舞动感官 感受韵律震撼"};
    ui::PictureBox 图片框等待{*this, "图片框等待", {30, 42, 15, 20}};
    ui::ScrollBar 滚动条进度{*this, "滚动条进度", {29, 75, 222, 18}, {0, 0, 0}};
    ui::Label 透明标签开始时间{*this, "透明标签开始时间", {260, 76, 44, 16}, "00:00"};
    ui::Button 按钮循环{*this, "按钮循环", {27, 106, 34, 25}};
    ui::Button 按钮后退{*this, "按钮后退", {76, 106, 25, 25}};
    ui::Button 按钮播放{*this, "按钮播放", {122, 99, 38, 38}};
    ui::Button 按钮快进{*this, "按钮快进", {181, 106, 25, 25}};
    ui::Button 按钮音量{*this, "按钮音量", {241, 110, 25, 25}};
    ui::Slider 滑块条音量{*this, "滑块条音量", {202, 128, 110, 13}, {0, 100, 100}};
    ui::DrawingBoard 画板频谱{*this, "画板频谱", {178, 142, 138, 50}};

    // The skinned frame.
    ui::PictureBox 窗口EXone{*this, "窗口EXone", {1, -22, 60, 60}};
    ui::PictureBox 图片框头像{*this, "图片框头像", {889, 33, 71, 78}};
    ui::Button 超级按钮EX1{*this, "超级按钮EX1", {141, 167, 24, 18}};
    ui::Button 按钮打开{*this, "按钮打开", {280, 112, 26, 20}};
    // Built without *this, unlike the controls, so it is not among the window's children here.
    ui::PopupMenu 右键{"右键", {"添加歌曲", "保存"}};

    // The catalogue area; the lists and boxes are copied and placed at start-up.
    ui::GroupBox 分组框推荐{*this, "分组框推荐", {320, 100, 561, 92}, "专辑热推"};
    // Their small coordinates fit 分组框推荐's 561×92 size, though the constructor places neither.
    ui::PictureBox 图片框EX1{*this, "图片框EX1", {4, 20, 553, 68}};
    ui::PictureBox 图片框专辑{*this, "图片框专辑", {17, 25, 75, 58}};
    ui::TabControl 选择夹副{
        *this, "选择夹副", {320, 195, 640, 405}, {"最强音", "现场串烧", "慢摇", "中文", "英文", "原创大碟"}};
    ui::TabControl 选择夹主{*this, "选择夹主", {8, 198, 304, 402}, {"推荐走势", "我的DJ"}};
    // Origins of {0, 0} and widths of 629 and 304 fit the tab controls (640 and 304 wide) they are
    // placed into at start-up.
    ui::ListView 超级列表框ex{*this, "超级列表框ex", {0, 0, 629, 356}};
    ui::IconList 图标列表框原创大碟{*this, "图标列表框原创大碟", {0, 0, 629, 390}};
    ui::TreeList 树形列表框歌曲专辑{*this, "树形列表框歌曲专辑", {0, 0, 304, 372}};

    // The account: links in the top strip and the line shown once logged in.
    ui::Label 标签登录{*this, "标签登录", {836, 40, 40, 18}, "登录"};
    ui::Label 标签注册{*this, "标签注册", {836, 64, 40, 18}, "注册"};
    ui::Label 标签注册信息{*this, "标签注册信息", {320, 8, 560, 18}};

    // Pop-ups of the account and search panels that the frame hides and shows.
    ui::DrawingBoard 画板登录{*this, "画板登录", {314, 126, 350, 350}};
    ui::EditBox 编辑框帐号{*this, "编辑框帐号", {75, 96, 200, 26}, "请输入帐号"};
    ui::EditBox 编辑框密码{*this, "编辑框密码", {75, 136, 200, 26}, "请输入密码"};
    ui::CheckBox 选择框自动登录{*this, "选择框自动登录", {75, 174, 110, 20}, "自动登录"};
    ui::Label 透明注册{*this, "透明注册", {215, 176, 60, 18}, "加入我们"};
    ui::Button 图形按钮登录{*this, "图形按钮登录", {75, 212, 200, 34}, "登录"};
    ui::Button 超级按钮登录关闭{*this, "超级按钮登录关闭", {318, 8, 24, 24}, "×"};
    ui::PictureBox 图片框注册{*this, "图片框注册", {314, 100, 350, 400}};
    ui::EditBox 编辑框注册帐号{*this, "编辑框注册帐号", {75, 86, 200, 26}, "请输入登录帐号"};
    ui::EditBox 编辑框注册密码{*this, "编辑框注册密码", {75, 126, 200, 26}, "请输入登录密码"};
    ui::EditBox 编辑框注册密码2{*this, "编辑框注册密码2", {75, 166, 200, 26}, "再次确认密码"};
    ui::EditBox 编辑框注册邮箱{*this, "编辑框注册邮箱", {75, 206, 200, 26}, "请输入邮箱"};
    ui::Button 图形按钮注册{*this, "图形按钮注册", {75, 256, 200, 34}, "注册"};
    ui::Button 超级按钮关闭{*this, "超级按钮关闭", {318, 8, 24, 24}, "×"};
    ui::ListBox 列表框显示搜索{*this, "列表框显示搜索", {560, 60, 200, 0}};

    // Search.
    ui::EditBox 编辑框搜索{*this, "编辑框搜索", {560, 34, 200, 24}, "请输入搜索内容"};
    ui::Button 按钮搜索{*this, "按钮搜索", {766, 34, 50, 24}, "搜索"};

    // Paging of the category lists.
    ui::Button 图形按钮最新上一页{*this, "图形按钮最新上一页", {322, 578, 300, 22}};
    ui::Label 标签计算{*this, "标签计算", {628, 580, 24, 18}, "1"};
    ui::Button 图形按钮最新下一页{*this, "图形按钮最新下一页", {656, 578, 300, 22}};

    // Purchase and coin top-up.
    ui::DrawingBoard 画板购买提示{*this, "画板购买提示", {294, 176, 390, 250}};
    ui::Label 透明标签购买名称{*this, "透明标签购买名称", {122, 59, 237, 14}};
    ui::Label 透明标签所需DJ币{*this, "透明标签所需DJ币", {180, 87, 41, 17}};
    ui::Label 透明标签拥有DJ币{*this, "透明标签拥有DJ币", {180, 119, 41, 17}};
    ui::Label 透明标签剩余DJ币{*this, "透明标签剩余DJ币", {180, 151, 120, 20}};
    ui::Button 超级充值{*this, "超级充值", {302, 147, 67, 28}, "充值"};
    ui::Button 超级按钮确认购买{*this, "超级按钮确认购买", {168, 187, 80, 32}, "确认购买"};
    ui::CheckBox 选择框不提示购买{*this, "选择框不提示购买", {7, 233, 212, 16}, "以后购买不再提示，自动确认购买。"};
    ui::Button 超级按钮关闭1{*this, "超级按钮关闭1", {371, 0, 19, 18}, "×"};
    ui::DrawingBoard 画板充值{*this, "画板充值", {239, 151, 500, 300}};
    ui::RadioButton 单选框1元{*this, "单选框1元", {52, 120, 15, 13}};
    ui::RadioButton 单选框10元{*this, "单选框10元", {275, 120, 15, 13}};
    ui::RadioButton 单选框30元{*this, "单选框30元", {52, 157, 15, 13}};
    ui::Button 超级按钮充值{*this, "超级按钮充值", {315, 151, 130, 70}, "点击充值"};
    ui::Button 超级按钮关闭2{*this, "超级按钮关闭2", {479, 0, 21, 19}, "×"};

    // Declared with no interval or handler here.
    ui::Timer 时钟播放{*this, "时钟播放"};
    ui::Timer 时钟画频谱{*this, "时钟画频谱"};
    ui::Timer 时钟心跳{*this, "时钟心跳"};
    ui::Timer 时钟上传统计{*this, "时钟上传统计"};

    // Last, so it lies over every other control.
    ui::ShapeBox 外形框穿透{*this, "外形框穿透", {0, 0, 0, 0}};
};

}  // namespace vd
