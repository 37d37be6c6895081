/*
 * Connects the main window's close, deactivation, tray, move and avatar events, and the tray
 * popup, notice and information-centre windows, to the handlers here; nothing reacts until
 * bindMainWindowShell has run. Hiding to the tray and coming back mirror each other: hideToTray
 * takes the window off the taskbar, sets 时钟画频谱's interval to 0, hides the window and adds a tray
 * icon, and showMainWindowAgain undoes each step, leaving the tray icon's removal to its callers.
 * Satellite windows follow the main window at fixed offsets on every move, and the account panel's
 * behaviour depends on loggedIn.
 */
#include "player/main_window_shell.h"

#include "common/hooks.h"
#include "platform/ui/desktop.h"
#include "player/artwork.h"
#include "player/later_parts.h"
#include "player/playback/transport.h"
#include "player/player_windows.h"
#include "player/playlist/local_files.h"
#include "player/playlist/playlist_files.h"
#include "player/shared_state.h"
#include "player/startup.h"

#include <string>

namespace vd {
namespace {

// Restores 时钟画频谱 to 40 after hideToTray set it to 0, and puts the window back on the taskbar
// before showing it.
void showMainWindowAgain() {
    MainWindow& main = windows().mainWindow;
    main.setOnTaskbar(true);
    main.show();
    main.时钟画频谱.setInterval(40);
    main.setState(ui::WindowState::Normal);
}

// Moves a window that may have been destroyed; a gone one is skipped.
void moveIfAlive(std::uint32_t windowId, int left, int top) {
    if (ui::Window* w = ui::findWindow(windowId)) w->move(left, top);
}

}  // namespace

// Answer 1 minimises and then hides to the tray, and answer 2 removes the tray icon before ending
// the process; any other answer leaves the window as it is. The result is false in every case.
bool askCloseOrMinimise() {
    int answer = ui::skinnedQuestionBox("是否最小化 VEdodor 畅享无限音乐快感？", "温馨提示：", {"最小化", "关闭"});
    MainWindow& main = windows().mainWindow;
    if (answer == 1) {
        main.setState(ui::WindowState::Minimised);
        hideToTray();
    } else if (answer == 2) {
        main.removeTrayIcon();
        terminateSelf();
    }
    return false;
}

// Acts only when the window is already minimised, so losing focus while the window is in its
// normal state leaves it on screen. The tray text shows the current song's f3.
void hideToTray() {
    MainWindow& main = windows().mainWindow;
    if (main.state() != ui::WindowState::Minimised) return;
    main.setOnTaskbar(false);
    main.时钟画频谱.setInterval(0);
    main.hide();
    main.setTrayIcon(artwork::trayIcon(), "VEdodor\r\n正在播放：" + currentSong.get().f3);
}

// Operation 2 brings the window back and drops the tray icon. Operation 3 puts the popup's top
// left at the mouse's x and one panel height above the mouse, so the popup opens upward: with the
// mouse at (900, 1000) and a panel 120 high, the panel's top is at 880.
void restoreFromTray(int operation) {
    if (operation == 2) {
        showMainWindowAgain();
        windows().mainWindow.removeTrayIcon();
    } else if (operation == 3) {
        TrayPopupWindow& panel = windows().trayPopupWindow;
        ui::Point mouse = ui::mousePosition();
        panel.move(mouse.x, mouse.y - panel.height());
        panel.show();
    }
}

// The order matters: handleTrayPanelItem treats item 1 as the account entry and item 2 as
// quitting, and the popup's onShown handler rewrites item 1's text.
void fillTrayPanelItems() {
    auto& items = windows().trayPopupWindow.列表框EX1;
    items.addItem("登录");
    items.addItem("退出");
}

void handleTrayPanelItem(int item) {
    if (item == 1) {
        showMainWindowAgain();
        windows().mainWindow.removeTrayIcon();
        toggleAccountPanel();
    } else if (item == 2) {
        windows().mainWindow.removeTrayIcon();
        terminateSelf();
    }
}

// When logged in (loggedIn is 1), pass-through is turned off on 外形框穿透 and the information centre
// is toggled. Otherwise pass-through is turned on and 画板登录's visibility is flipped.
void toggleAccountPanel() {
    PlayerWindows& w = windows();
    if (loggedIn.load() == 1) {
        w.mainWindow.外形框穿透.setPassThrough(false);
        if (w.infoCenterWindow.visible()) w.infoCenterWindow.hide();
        else w.infoCenterWindow.show();
    } else {
        w.mainWindow.外形框穿透.setPassThrough(true);
        w.mainWindow.画板登录.setVisible(!w.mainWindow.画板登录.visible());
    }
}

void dismissPopups() {
    PlayerWindows& w = windows();
    w.infoCenterWindow.hide();
    w.mainWindow.列表框显示搜索.setVisible(false);
    w.mainWindow.外形框穿透.setPassThrough(true);
}

// The offsets are measured from the main window's top left: with the main window at (100, 50), the
// information centre goes to (745, 162).
void dockSatelliteWindows() {
    PlayerWindows& w = windows();
    int left = w.mainWindow.left();
    int top = w.mainWindow.top();
    moveIfAlive(w.launcherUpdateWindow.id(), left + 605, top + 585);
    moveIfAlive(w.infoCenterWindow.id(), left + 645, top + 112);
    moveIfAlive(w.albumWindow.id(), left + 330, top + 115);
    moveIfAlive(w.randomAlbumChartWindow.id(), left + 80, top + 194);
    moveIfAlive(w.searchResultsWindow.id(), left + 620, top + 148);
}

// Places the notice 10 pixels from the screen's right edge and 40 pixels from its bottom: on a
// 1920 x 1080 screen, a 300 x 200 notice goes to (1610, 840).
void placeNoticeWindow() {
    NoticeWindow& notice = windows().noticeWindow;
    ui::Rect screen = ui::screenRect();
    notice.move(screen.width - notice.width() - 10, screen.height - notice.height() - 40);
}

// Runs 51 steps, with i going 1, 6, ..., 251, so alpha falls from 254 to 4. Each step sleeps 1 ms
// on the calling thread before the notice is hidden.
void fadeOutNotice() {
    NoticeWindow& notice = windows().noticeWindow;
    for (int i = 1; i <= 251; i += 5) {
        notice.setAlpha(255 - i);
        notice.show();
        hooks::sleepMs(1);
    }
    notice.hide();
}

// "Day" covers hours 7 to 17 and shows black text on the day picture. Hours 0 to 6 and 18 to 23
// show white text on the night picture.
void showInfoCenterDayOrNight() {
    PlayerWindows& w = windows();
    InfoCenterWindow& info = w.infoCenterWindow;
    info.时钟更新进度.setInterval(1000);
    int hour = hooks::localNow().hour;
    bool day = hour > 6 && hour < 18;
    info.透明温馨提示.setColour(day ? ui::rgb(0, 0, 0) : ui::rgb(255, 255, 255));
    info.画板天气.setBackground(day ? artwork::dayPicture() : artwork::nightPicture());
    info.画板天气.clear();
    info.透明成功在线.setText(onlineMinutesText.get());
    info.透明成功试听.setText(std::to_string(currentUser.get().playCount));
}

// The lambdas capture main and w by reference, so the PlayerWindows object must outlive every
// handler bound here.
void bindMainWindowShell(PlayerWindows& w) {
    MainWindow& main = w.mainWindow;
    main.onCloseRequest = askCloseOrMinimise;
    main.onDeactivated = hideToTray;
    main.onTrayEvent = restoreFromTray;
    main.onMoved = dockSatelliteWindows;
    main.图片框头像.onClick = toggleAccountPanel;
    main.外形框穿透.onClick = dismissPopups;

    // Menu item 1 adds local files and item 2 saves the playlists with argument 1; other items do
    // nothing.
    main.超级按钮EX1.onClick = [&main] { main.右键.popUp(ui::mousePosition()); };
    main.右键.onItemChosen = [](int item) {
        if (item == 1) addLocalFiles();
        else if (item == 2) savePlaylists(1);
    };
    main.按钮打开.setPicture(artwork::openButton(false));
    main.按钮打开.onMouseEnter = [&main] { main.按钮打开.setPicture(artwork::openButton(true)); };
    main.按钮打开.onMouseLeave = [&main] { main.按钮打开.setPicture(artwork::openButton(false)); };
    // Every row event flips flag 1; part 1 also flips flag 2 and part 2 flips flag 3.
    main.树形列表框歌曲专辑.onRowEvent = [&main](int row, int part) {
        auto& tree = main.树形列表框歌曲专辑;
        tree.flipFlag(row, 1);
        if (part == 1) tree.flipFlag(row, 2);
        else if (part == 2) tree.flipFlag(row, 3);
    };

    w.trayPopupWindow.onCreate = fillTrayPanelItems;
    // Item 1 shows the account name while logged in and a fixed text otherwise.
    w.trayPopupWindow.onShown = [&w] {
        w.trayPopupWindow.列表框EX1.setItemText(1, loggedIn.load() == 1 ? currentUser.get().account : "登陆");
    };
    w.trayPopupWindow.onFocusLost = [&w] { w.trayPopupWindow.hide(); };
    w.trayPopupWindow.列表框EX1.onItemChosen = handleTrayPanelItem;
    w.trayPopupWindow.按钮后退1.onClick = requestPreviousTrack;
    w.trayPopupWindow.按钮播放1.onClick = pressPlay;
    w.trayPopupWindow.按钮快进1.onClick = requestNextTrack;

    w.noticeWindow.onCreate = placeNoticeWindow;
    w.noticeWindow.图形按钮1.onClick = fadeOutNotice;

    w.infoCenterWindow.onShown = showInfoCenterDayOrNight;
    // The information centre is hidden first; the top-up panel opens only if its part has been
    // built.
    w.infoCenterWindow.图形按钮1.onClick = [&w] {
        w.infoCenterWindow.hide();
        callIfBuilt(laterParts().showTopUpPanel);
    };
}

}  // namespace vd
