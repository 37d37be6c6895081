/*
 * Brings the player up and takes it down through free functions and shared globals. startPlayer
 * stores the windows, binds the frame, transport and playlist handlers, and starts the networking
 * module. It then loads and shows the main window, whose creation handler initMainWindow sets the
 * run folder first and builds everything else on it. The later parts arrive as optional handlers
 * from laterParts(), and shutDownMainWindow takes the start-up down again.
 */
#include "player/startup.h"

#include "common/gbk.h"
#include "common/hooks.h"
#include "common/paths.h"
#include "common/settings.h"
#include "platform/http/http_get.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"
#include "player/catalogue_widgets.h"
#include "player/launch_handshake.h"
#include "player/later_parts.h"
#include "player/main_window_shell.h"
#include "net/transport/connection_table.h"
#include "net/server/server_table.h"
#include "net/channel/session_table.h"
#include "player/media/audio_player.h"
#include "player/media/flv_panel.h"
#include "player/playback/transport.h"
#include "player/player_windows.h"
#include "player/playlist/bind_playlists.h"
#include "player/playlist/playlist_files.h"
#include "player/shared_state.h"

#include <cstdio>
#include <filesystem>

namespace vd {

namespace {
Guarded<std::string> chosenFolder;
}

// An empty choice falls back to the executable's folder; this covers both the state before any
// setPlayerFolder and a folder set back to an empty string.
std::string playerFolder() {
    std::string chosen = chosenFolder.get();
    return chosen.empty() ? process::ownFolder() : chosen;
}

void setPlayerFolder(std::string folder) { chosenFolder.set(std::move(folder)); }

// Joined from runDirectory, so it names the player's file only once initMainWindow has set that.
std::string settingsFile() { return paths::join(runDirectory, "配置.ini"); }

void terminateSelf() { hooks::exitImmediately(0); }

void startPlayer(PlayerWindows& w) {
    setWindows(&w);
    bindMainWindowShell(w);
    bindTransport(w);
    bindPlaylists();
    // The networking module's start-up: the client side (connection records and
    // the channel's sessions), then the server side; no server is ever started.
    net::initTcpClientModule();
    net::createChannelGlobals();
    net::initNetworkingModule();
    // Set before load, so the creation handler is in place when the window is made.
    w.mainWindow.onCreate = initMainWindow;
    w.mainWindow.load();
    w.mainWindow.show();
}

namespace {

void checkScreen() {
    ui::Rect screen = ui::screenRect();
    if (screen.width < 1024 || screen.height < 768)
        ui::skinnedMessageBox("当前分辨率过低，本VEdodor最低要求为1024×768", 1, "温馨提示：");
}

void loadSatelliteWindows(PlayerWindows& w) {
    LaterParts& later = laterParts();
    // A window whose later-part handler is empty keeps the onCreate it already has; each window is
    // loaded with the main window as its owner.
    auto load = [&w](ui::Window& window, const std::function<void()>& handler) {
        if (handler) window.onCreate = handler;
        window.load(&w.mainWindow);
    };
    load(w.albumWindow, later.initAlbumWindow);
    load(w.infoCenterWindow, later.initInfoCenterWindow);
    load(w.noticeWindow, nullptr);  // placeNoticeWindow, bound with the frame
    load(w.randomAlbumChartWindow, later.initRandomAlbumChartWindow);
    load(w.newDownloadWindow, nullptr);
    load(w.searchResultsWindow, nullptr);
    load(w.launcherUpdateWindow, later.initLauncherUpdateWindow);
    load(w.trayPopupWindow, nullptr);  // fillTrayPanelItems, bound with the frame
}

}  // namespace

void initMainWindow() {
    PlayerWindows& w = windows();
    // 1. playLock, albumLoadLock and listPlayLock exist for the whole process.
    checkScreen();
    // Set first because the picture cache, settingsFile and deleteLeftoverZips all derive their
    // paths from it.
    runDirectory = playerFolder();
    pictureCacheDir = paths::join(runDirectory, "picture") + "/";
    std::error_code ignored;
    // The error_code overload lets an existing or uncreatable folder pass without an exception,
    // and start-up goes on either way.
    std::filesystem::create_directory(paths::join(runDirectory, "picture"), ignored);
    ownProcessId = process::ownId();
    writePlayerProcessId();
    w.mainWindow.外形框穿透.resize(w.mainWindow.width(), w.mainWindow.height());
    checkLaunchHandshake();
    loadSatelliteWindows(w);
    setUpCatalogueWidgets(w.mainWindow);
    initMediaEngines();
    callIfBuilt(laterParts().loadSavedLogin);
    w.mainWindow.时钟上传统计.setInterval(600000);
    w.mainWindow.时钟心跳.setInterval(30000);
    w.infoCenterWindow.时钟在线时长.setInterval(1000);
    // Handed to hooks::spawn only after runDirectory is set, since the search reads it.
    hooks::spawn(deleteLeftoverZips);
    callIfBuilt(laterParts().connectToServer);
    // Spawned after connectToServer has been called.
    hooks::spawn(fetchServerTime);
    loadPlaylists();
}

void initMediaEngines() {
    audioPlayer.init();
    // The FLV engine's host has no visible area: FLV tracks are heard, not seen.
    videoPlayer.create(&windows().mainWindow, 0, 0, 0, 0);
    // The engine carries every decoder it needs: no add-on library is searched for or loaded.
}

void deleteLeftoverZips() {
    // The names found are joined back onto runDirectory; a file std::remove cannot delete is left,
    // and the loop goes on.
    for (const std::string& name : process::findFiles(runDirectory, "*.zip"))
        std::remove(paths::join(runDirectory, name).c_str());
}

void fetchServerTime() {
    std::string url = "http://" + settings::text("server.host") + ":" + settings::text("server.web_port") + "/time/";
    std::string body = http::get(url);
    if (body.empty()) return;
    // The GBK reply is made UTF-8 first; a reply parseDateTime cannot read leaves startServerTime
    // as it was.
    if (auto at = parseDateTime(gbk::toUtf8Lossy(body))) startServerTime.set(*at);
}

void shutDownMainWindow() {
    PlayerWindows& w = windows();
    // The three locks stay: threads that were never joined may still enter them.
    w.mainWindow.时钟播放.setInterval(0);
    w.mainWindow.时钟心跳.setInterval(0);
    w.mainWindow.时钟上传统计.setInterval(0);
    w.infoCenterWindow.时钟在线时长.setInterval(0);
    w.infoCenterWindow.时钟更新进度.setInterval(0);
    coverImages.clear();
    listIcons.clear();
    audioPlayer.free();
    // The online time is reported only when loggedIn holds exactly 1; the disconnect call below
    // runs in every case.
    if (loggedIn.load() == 1) callIfBuilt(laterParts().reportOnlineTime);
    callIfBuilt(laterParts().disconnectFromServer);
    // Holds the destruction handler for one second after the disconnect call.
    hooks::sleepMs(1000);
}

}  // namespace vd
