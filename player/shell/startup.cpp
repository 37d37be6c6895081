#include "common/gbk.h"
#include "common/hooks.h"
#include "common/paths.h"
#include "common/settings.h"
#include "net/channel/session_table.h"
#include "net/server/server_table.h"
#include "net/transport/connection_table.h"
#include "platform/http/http_get.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"
#include "player/shell/launch_handshake.h"
#include "player/shell/player.h"

#include <cstdio>
#include <filesystem>

namespace vd {

Player::Player(PlayerWindows& w, PlayerSetup setup)
    : windows(w),
      ownAudio_(setup.audio ? nullptr : std::make_unique<AudioPlayer>()),
      folder_(std::move(setup.folder)),
      modules_(std::move(setup.modules)),
      audio(setup.audio ? *setup.audio : *ownAudio_),
      playlists(w.mainWindow, catalogue, state, audio, transport, listPlays, calls_),
      transport(audio, video, playlists.playlist, state.currentUser),
      transportView(transport, audio, w.mainWindow, w.trayPopupWindow),
      albumWindowPlays(w.albumWindow, state, transport, listPlays),
      shell(*this) {}

Player::~Player() { hooks::setOrderlyEnd(nullptr); }

std::string Player::settingsFile() const { return paths::join(state.runDirectory, "配置.ini"); }

void Player::bind() {
    shell.bind();
    transportView.bind();
    playlists.bind();
    albumWindowPlays.bind();
    for (PlayerModule* module : modules_) module->bind(*this, calls_);
}

void Player::start() {
    bind();
    // The networking module's start-up: the client side (connection records and
    // the channel's sessions), then the server side; no server is ever started.
    net::initTcpClientModule();
    net::createChannelGlobals();
    net::initNetworkingModule();
    windows.mainWindow.onCreate = [this] { initMainWindow(); };
    windows.mainWindow.onDestroy = [this] { shutDownMainWindow(); };
    hooks::setOrderlyEnd([this] { windows.mainWindow.destroy(); });
    windows.mainWindow.load();
    windows.mainWindow.show();
}

namespace {

void checkScreen() {
    ui::Rect screen = ui::screenRect();
    if (screen.width < 1024 || screen.height < 768)
        ui::skinnedMessageBox("当前分辨率过低，本VEdodor最低要求为1024×768", 1, "温馨提示：");
}

void loadSatelliteWindows(PlayerWindows& w) {
    for (ui::Window* window : std::initializer_list<ui::Window*>{
             &w.albumWindow, &w.infoCenterWindow, &w.noticeWindow, &w.randomAlbumChartWindow, &w.newDownloadWindow,
             &w.searchResultsWindow, &w.launcherUpdateWindow, &w.trayPopupWindow})
        window->load(&w.mainWindow);
}

}  // namespace

void Player::initMainWindow() {
    PlayerWindows& w = windows;
    checkScreen();
    state.runDirectory = folder_.empty() ? process::ownFolder() : folder_;
    std::error_code ignored;
    std::filesystem::create_directory(paths::join(state.runDirectory, "picture"), ignored);
    state.pictureCacheDir = paths::join(state.runDirectory, "picture") + "/";
    state.ownProcessId = process::ownId();
    writePlayerProcessId(settingsFile(), state.ownProcessId);
    w.mainWindow.外形框穿透.resize(w.mainWindow.width(), w.mainWindow.height());
    checkLaunchHandshake(settingsFile(), launcherPath(state.runDirectory), state.ownProcessId);
    loadSatelliteWindows(w);
    // They follow the main window from the start, not only once it has moved.
    shell.dockSatelliteWindows();
    catalogue.setUp(w.mainWindow);
    initMediaEngines();
    w.mainWindow.时钟上传统计.setInterval(600000);
    w.mainWindow.时钟心跳.setInterval(30000);
    w.infoCenterWindow.时钟在线时长.setInterval(1000);
    hooks::spawn([this] { deleteLeftoverZips(); });
    for (PlayerModule* module : modules_) module->started();
    hooks::spawn([this] { fetchServerTime(); });
    playlists.loadPlaylists();
}

void Player::initMediaEngines() {
    audio.init();
    // The FLV engine's host has no visible area: FLV tracks are heard, not seen.
    video.create(&windows.mainWindow, 0, 0, 0, 0);
    // The engine carries every decoder it needs: no add-on library is searched for or loaded.
}

void Player::deleteLeftoverZips() {
    for (const std::string& name : process::findFiles(state.runDirectory, "*.zip"))
        std::remove(paths::join(state.runDirectory, name).c_str());
}

void Player::fetchServerTime() {
    std::string url = "http://" + settings::text("server.host") + ":" + settings::text("server.web_port") + "/time/";
    std::string body = http::get(url);
    if (body.empty()) return;
    if (auto at = parseDateTime(gbk::toUtf8Lossy(body))) state.startServerTime.set(*at);
}

void Player::shutDownMainWindow() {
    PlayerWindows& w = windows;
    // The locks stay: threads that were never joined may still take them.
    w.mainWindow.时钟播放.setInterval(0);
    w.mainWindow.时钟心跳.setInterval(0);
    w.mainWindow.时钟上传统计.setInterval(0);
    w.infoCenterWindow.时钟在线时长.setInterval(0);
    w.infoCenterWindow.时钟更新进度.setInterval(0);
    catalogue.coverImages.clear();
    catalogue.listIcons.clear();
    AudioPlayer::Handle stream = transport.audioStream();
    audio.stop(stream);
    audio.freeStream(stream);
    audio.free();
    // The online time report, the heartbeat's lock and the disconnect are the modules'.
    for (PlayerModule* module : modules_) module->shutDown();
    for (PlayerModule* module : modules_) module->awaitShutDown();
    hooks::sleepMs(1000);
}

void Player::userExit() {
    for (PlayerModule* module : modules_) module->userExit();
    windows.mainWindow.removeTrayIcon();
    terminateSelf();
}

}  // namespace vd
