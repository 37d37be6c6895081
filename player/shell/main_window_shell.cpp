#include "player/shell/main_window_shell.h"

#include "common/hooks.h"
#include "platform/ui/desktop.h"
#include "platform/ui/effects/fade.h"
#include "player/artwork.h"
#include "player/shell/player.h"

#include <algorithm>
#include <string>

namespace vd {
namespace {

// Moves a window that may have been destroyed; a gone one is skipped.
void moveIfAlive(std::uint32_t windowId, int left, int top) {
    if (ui::Window* w = ui::findWindow(windowId)) w->move(left, top);
}

// The close question's buttons, numbered from 1 in the order they are shown.
namespace close_answer {
constexpr int kMinimise = 1;
constexpr int kClose = 2;
}  // namespace close_answer

// The tray panel's items, numbered from 1 in the order fillTrayPanelItems adds them.
namespace tray_item {
constexpr int kAccount = 1;  // the account name while logged in, otherwise "登陆"
constexpr int kExit = 2;
}  // namespace tray_item

// The playlist menu "右键": its items "添加歌曲" and "保存".
namespace playlist_menu_item {
constexpr int kAddSongs = 1;
constexpr int kSave = 2;
}  // namespace playlist_menu_item

}  // namespace

void MainWindowShell::showMainWindowAgain() {
    MainWindow& main = player_.windows().mainWindow;
    main.setOnTaskbar(true);
    main.show();
    main.时钟画频谱.setInterval(40);
    main.setState(ui::WindowState::Normal);
}

bool MainWindowShell::askCloseOrMinimise() {
    int answer = ui::skinnedQuestionBox("是否最小化 VEdodor 畅享无限音乐快感？", "温馨提示：", {"最小化", "关闭"});
    MainWindow& main = player_.windows().mainWindow;
    if (answer == close_answer::kMinimise) {
        main.setState(ui::WindowState::Minimised);
        hideToTray();
    } else if (answer == close_answer::kClose) {
        player_.userExit();
    }
    return false;
}

void MainWindowShell::hideToTray() {
    MainWindow& main = player_.windows().mainWindow;
    if (main.state() != ui::WindowState::Minimised) return;
    main.时钟画频谱.setInterval(0);
    // Without a tray the icon could not be shown and the window would be lost:
    // it stays minimised on the taskbar instead.
    if (!ui::hasSystemTray()) return;
    main.setOnTaskbar(false);
    main.hide();
    main.setTrayIcon(artwork::trayIcon(), "VEdodor\r\n正在播放：" + player_.transport().currentSong.get().title());
}

void MainWindowShell::restoreFromTray(int operation) {
    if (operation == ui::tray_operation::kDoubleClick) {
        showMainWindowAgain();
        player_.windows().mainWindow.removeTrayIcon();
    } else if (operation == ui::tray_operation::kContextClick) {
        TrayPopupWindow& panel = player_.windows().trayPopupWindow;
        ui::Point mouse = ui::mousePosition();
        // Its bottom-left corner at the pointer, but all of it on the screen, so "退出" can be reached.
        ui::Rect screen = ui::screenRect();
        int left = std::clamp(mouse.x, screen.left, std::max(screen.left, screen.left + screen.width - panel.width()));
        int top = std::clamp(mouse.y - panel.height(), screen.top,
                             std::max(screen.top, screen.top + screen.height - panel.height()));
        panel.move(left, top);
        panel.show();
    }
}

void MainWindowShell::fillTrayPanelItems() {
    auto& items = player_.windows().trayPopupWindow.列表框EX1;
    items.addItem("登录");
    items.addItem("退出");
}

void MainWindowShell::handleTrayPanelItem(int item) {
    if (item == tray_item::kAccount) {
        showMainWindowAgain();
        player_.windows().mainWindow.removeTrayIcon();
        toggleAccountPanel();
    } else if (item == tray_item::kExit) {
        player_.userExit();
    }
}

void MainWindowShell::toggleAccountPanel() {
    PlayerWindows& w = player_.windows();
    if (player_.state().loggedIn.load()) {
        w.mainWindow.外形框穿透.setPassThrough(false);
        if (w.infoCenterWindow.visible()) w.infoCenterWindow.hide();
        else w.infoCenterWindow.show();
    } else {
        w.mainWindow.外形框穿透.setPassThrough(true);
        w.mainWindow.画板登录.setVisible(!w.mainWindow.画板登录.visible());
    }
}

void MainWindowShell::dismissPopups() {
    PlayerWindows& w = player_.windows();
    w.infoCenterWindow.hide();
    w.mainWindow.列表框显示搜索.setVisible(false);
    w.mainWindow.外形框穿透.setPassThrough(true);
}

void MainWindowShell::dockSatelliteWindows() {
    PlayerWindows& w = player_.windows();
    int left = w.mainWindow.left();
    int top = w.mainWindow.top();
    moveIfAlive(w.launcherUpdateWindow.id(), left + 605, top + 585);
    moveIfAlive(w.infoCenterWindow.id(), left + 645, top + 112);
    moveIfAlive(w.albumWindow.id(), left + 330, top + 115);
    moveIfAlive(w.randomAlbumChartWindow.id(), left + 80, top + 194);
    moveIfAlive(w.searchResultsWindow.id(), left + 620, top + 148);
}

void MainWindowShell::placeNoticeWindow() {
    NoticeWindow& notice = player_.windows().noticeWindow;
    ui::Rect screen = ui::screenRect();
    notice.move(screen.width - notice.width() - 10, screen.height - notice.height() - 40);
}

// Timed steps on the loop, so each step is drawn; a notice that arrives
// meanwhile stops the fade.
void MainWindowShell::fadeOutNotice() { ui::fadeOutAndHide(player_.windows().noticeWindow); }

void MainWindowShell::showInfoCenterDayOrNight() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    info.时钟更新进度.setInterval(1000);
    int hour = hooks::localNow().hour;
    bool day = hour > 6 && hour < 18;
    info.透明温馨提示.setColour(day ? ui::rgb(0, 0, 0) : ui::rgb(255, 255, 255));
    info.画板天气.setBackground(day ? artwork::dayPicture() : artwork::nightPicture());
    info.画板天气.clear();
    info.透明成功在线.setText(player_.state().onlineMinutesText.get());
    info.透明成功试听.setText(std::to_string(player_.state().currentUser.get().playCount));
}

void MainWindowShell::bind() {
    PlayerWindows& w = player_.windows();
    MainWindow& main = w.mainWindow;
    main.onCloseRequest = [this] { return askCloseOrMinimise(); };
    main.onDeactivated = [this] { hideToTray(); };
    main.onRestored = [&main] { main.时钟画频谱.setInterval(40); };
    main.onTrayEvent = [this](int operation) { restoreFromTray(operation); };
    main.onMoved = [this] { dockSatelliteWindows(); };
    main.图片框头像.onClick = [this] { toggleAccountPanel(); };
    main.外形框穿透.onClick = [this] { dismissPopups(); };

    main.图片框头像.setPicture(artwork::avatar(false));
    main.超级按钮EX1.setPicture(artwork::playlistMenuButton());
    main.超级按钮EX1.onClick = [&main] { main.右键.popUp(ui::mousePosition()); };
    main.右键.onItemChosen = [this](int item) {
        if (item == playlist_menu_item::kAddSongs) player_.playlists().addLocalFiles();
        else if (item == playlist_menu_item::kSave) player_.playlists().savePlaylists(true);
    };
    main.按钮打开.setPicture(artwork::openButton(false));
    main.按钮打开.onMouseEnter = [&main] { main.按钮打开.setPicture(artwork::openButton(true)); };
    main.按钮打开.onMouseLeave = [&main] { main.按钮打开.setPicture(artwork::openButton(false)); };
    main.树形列表框歌曲专辑.onRowEvent = [&main](int row, int part) {
        auto& tree = main.树形列表框歌曲专辑;
        tree.flipFlag(row, 1);
        if (part == 1) tree.flipFlag(row, 2);
        else if (part == 2) tree.flipFlag(row, 3);
    };

    w.trayPopupWindow.onCreate = [this] { fillTrayPanelItems(); };
    w.trayPopupWindow.onShown = [this, &w] {
        w.trayPopupWindow.列表框EX1.setItemText(
            tray_item::kAccount, player_.state().loggedIn.load() ? player_.state().currentUser.get().account : "登陆");
    };
    w.trayPopupWindow.onFocusLost = [&w] { w.trayPopupWindow.hide(); };
    w.trayPopupWindow.列表框EX1.onItemChosen = [this](int item) { handleTrayPanelItem(item); };

    w.noticeWindow.onCreate = [this] { placeNoticeWindow(); };
    w.noticeWindow.图形按钮1.onClick = [this] { fadeOutNotice(); };

    // A satellite panel's close box hides it: it is loaded once and shown again later.
    // The album window's close box is its loader's: it hides the random chart too.
    for (ui::Window* panel : std::initializer_list<ui::Window*>{&w.infoCenterWindow, &w.randomAlbumChartWindow})
        panel->onCloseRequest = [panel] {
            panel->hide();
            return false;
        };

    // The boards under the account's texts and the level badge are white until
    // painted: the skin's light texts would not read on them. The values on the
    // board below get their captions drawn after them.
    InfoCenterWindow& info = w.infoCenterWindow;
    auto field = [](ui::Control& value, int right, const char* caption) {
        return artwork::FieldCaption{value.rect(), right, caption};
    };
    info.画板信息.setBackground(artwork::captionedInfoPanel(
        info.画板信息.width(), info.画板信息.height(),
        {field(info.透明成功试听, 86, "试听次数"), field(info.透明成功在线, 169, "在线分钟"),
         field(info.透明成功金钱, 250, "DJ币"), field(info.透明成功等级, 166, "等级"),
         field(info.透明成功专辑, 250, "专辑"), field(info.透明成功上次时间, 250, "上次登录"),
         field(info.透明成功注册时间, 250, "注册时间")}));
    info.画板全头像.setBackground(artwork::infoPanel(info.画板全头像.width(), info.画板全头像.height()));
    for (ui::DrawingBoard* board : {&info.画板信息, &info.画板全头像}) board->clear();
    w.infoCenterWindow.onShown = [this] { showInfoCenterDayOrNight(); };
    w.infoCenterWindow.图形按钮1.onClick = [this, &w] {
        w.infoCenterWindow.hide();
        if (player_.calls().showTopUpPanel) player_.calls().showTopUpPanel();
    };
}

}  // namespace vd
