/*
 * Handles the information-centre window. On creation it starts the engine, reads the mount points
 * and loads the saved list. It also handles the log-out, counts online time, toggles the album
 * panel and saves the list. bind must run before the window is created, because it installs the
 * creation handler.
 */
#include "downloads/info_center.h"

#include "common/hooks.h"
#include "common/ini.h"
#include "common/paths.h"
#include "downloads/data_files.h"
#include "downloads/download_list_file.h"
#include "downloads/download_manager.h"
#include "downloads/download_pictures.h"
#include "platform/http/download_engine.h"
#include "platform/process/drives.h"
#include "platform/ui/desktop.h"
#include "player/artwork.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <filesystem>

namespace vd::downloads {

// Rounds half up to tenths of a minute: 90 gives (900 + 30) / 60 = 15, which is "1.5"; 125 gives
// 1280 / 60 = 21, which is "2.1"; 120 gives 20, which is "2".
std::string onlineMinutesTextOf(long long seconds) {
    long long tenths = (seconds * 10 + 30) / 60;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "");
}

InfoCenter::InfoCenter(PlayerCore& player, const ModuleCalls& calls, DownloadManager& manager,
                       DownloadListFile& listFile)
    : player_(player), calls_(calls), manager_(manager), listFile_(listFile) {}

void InfoCenter::bind() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    info.onCreate = [this] { initInfoCenter(); };
    info.onDestroy = [this] { saveDownloadsAndExit(); };
    info.时钟在线时长.onTick = [this] { countOnlineTime(); };
    info.画板退出.setPicture(logOutSpot());
    info.画板退出.onClick = [this] { logOut(); };
    info.按钮专辑管理.onClick = [this] { toggleAlbumPanel(); };
}

void InfoCenter::initInfoCenter() {
    const std::string& data = listFile_.dataFolder();
    ensureFolder(data);
    manager_.engine().startEngine(20480, 0, 0);
    driveRoots_ = process::mountPoints();
    std::error_code ignored;
    // The list is loaded only when the file exists; an error while checking counts as absent.
    if (std::filesystem::exists(listFile_.listFile(), ignored)) {
        listFile_.saveOrLoadDownloadTasks(DownloadListFile::Mode::Load);
    }
    // Stores the window's id as text in the "hwnd" file of the data folder.
    writePrivateFile(paths::join(data, "hwnd"), std::to_string(player_.windows().infoCenterWindow.id()));
}

void InfoCenter::logOut() {
    std::string account = player_.state().currentUser.get().account;
    // The buttons are counted from 1, so this returns unless the second button, "确认", is chosen.
    if (ui::skinnedQuestionBox("尊敬的 " + account + " 确定要退出吗？", "温馨提示：", {"取消", "确认"}) != 2) return;
    PlayerWindows& w = player_.windows();
    player_.state().loggedIn = false;
    w.mainWindow.标签注册.setVisible(true);
    w.mainWindow.标签登录.setVisible(true);
    w.mainWindow.标签注册信息.setText("");
    w.mainWindow.图片框头像.setPicture(artwork::avatar(false));
    w.infoCenterWindow.hide();
    w.newDownloadWindow.hide();
    if (calls_.clearUserLists) calls_.clearUserLists();
    // Clears the "自动" entry of the "个人信息" section.
    ini::writeText(player_.settingsFile(), "个人信息", "自动", "");
}

void InfoCenter::countOnlineTime() {
    // Each tick of the clock adds one second, and the shared text is refreshed on every tick.
    ++onlineSeconds_;
    player_.state().onlineMinutesText.set(onlineMinutesTextOf(onlineSeconds_));
}

void InfoCenter::toggleAlbumPanel() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    int mainLeft = player_.windows().mainWindow.left();
    ui::Rect r = info.rect();
    // The button's caption holds the panel's state: "专辑创建" means collapsed. Expanding makes the
    // window 763 wide at mainLeft + 310; collapsing makes it 371 wide at mainLeft + 645.
    if (info.按钮专辑管理.caption() == "专辑创建") {
        info.setRect({mainLeft + 310, r.top, 763, r.height});
        info.按钮专辑管理.setCaption("收缩");
    } else {
        info.setRect({mainLeft + 645, r.top, 371, r.height});
        info.按钮专辑管理.setCaption("专辑创建");
    }
}

void InfoCenter::saveDownloads() {
    listFile_.saveOrLoadDownloadTasks(DownloadListFile::Mode::Save);
    // An interval of 0 stops the progress timer.
    player_.windows().infoCenterWindow.时钟更新进度.setInterval(0);
}

void InfoCenter::saveDownloadsAndExit() {
    saveDownloads();
    hooks::endProgram(0);
}

}  // namespace vd::downloads
