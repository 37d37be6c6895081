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

#include <array>
#include <cstdio>
#include <filesystem>

namespace vd {

Player::Player(PlayerWindows& w, PlayerSetup setup)
    : windows_(w), ownAudio_(setup.audio ? nullptr : std::make_unique<AudioPlayer>()), folder_(std::move(setup.folder)),
      modules_(std::move(setup.modules)), audio_(setup.audio ? *setup.audio : *ownAudio_),
      playlists_(w.mainWindow, catalogue_, state_, audio_, transport_, listPlays_, calls_),
      transport_(audio_, video_, playlists_.playlist, state_.currentUser),
      transportView_(transport_, audio_, w.mainWindow, w.trayPopupWindow),
      albumWindowPlays_(w.albumWindow, state_, transport_, listPlays_), shell_(*this) {}

Player::~Player() { hooks::setOrderlyEnd(nullptr); }

std::string Player::settingsFile() const { return paths::join(state_.runDirectory, "配置.ini"); }

void Player::bind() {
    shell_.bind();
    transportView_.bind();
    playlists_.bind();
    albumWindowPlays_.bind();
    for (PlayerModule* module : modules_) module->bind(*this, calls_);
}

void Player::start() {
    bind();
    // The networking module's start-up: the client side (connection records and
    // the channel's sessions), then the server side; no server is ever started.
    net::initTcpClientModule();
    net::createChannelGlobals();
    net::initNetworkingModule();
    windows_.mainWindow.onCreate = [this] { initMainWindow(); };
    windows_.mainWindow.onDestroy = [this] { shutDownMainWindow(); };
    hooks::setOrderlyEnd([this] { windows_.mainWindow.destroy(); });
    // Shown once its start-up is through (finishStart), which may wait on the server.
    windows_.mainWindow.load();
}

namespace {

void checkScreen() {
    ui::Rect screen = ui::screenRect();
    if (screen.width < 1024 || screen.height < 768)
        ui::skinnedMessageBox("当前分辨率过低，本VEdodor最低要求为1024×768", ui::box_style::kOkCancel, "温馨提示：");
}

// The eight windows the main window owns, in the order they load.
std::array<ui::Window*, 8> satelliteWindows(PlayerWindows& w) {
    return {&w.albumWindow,       &w.infoCenterWindow,    &w.noticeWindow,         &w.randomAlbumChartWindow,
            &w.newDownloadWindow, &w.searchResultsWindow, &w.launcherUpdateWindow, &w.trayPopupWindow};
}

void loadSatelliteWindows(PlayerWindows& w) {
    for (ui::Window* window : satelliteWindows(w)) window->load(&w.mainWindow);
}

}  // namespace

void Player::initMainWindow() {
    PlayerWindows& w = windows_;
    checkScreen();
    state_.runDirectory = folder_.empty() ? process::ownFolder() : folder_;
    std::error_code ignored;
    std::filesystem::create_directory(paths::join(state_.runDirectory, "picture"), ignored);
    state_.pictureCacheDir = paths::join(state_.runDirectory, "picture") + "/";
    state_.ownProcessId = process::ownId();
    writePlayerProcessId(settingsFile(), state_.ownProcessId);
    w.mainWindow.外形框穿透.resize(w.mainWindow.width(), w.mainWindow.height());
    checkLaunchHandshake(settingsFile(), launcherPath(state_.runDirectory), state_.ownProcessId);
    loadSatelliteWindows(w);
    // They follow the main window from the start, not only once it has moved.
    shell_.dockSatelliteWindows();
    catalogue_.setUp(w.mainWindow);
    initMediaEngines();
    w.mainWindow.时钟上传统计.setInterval(600000);
    w.mainWindow.时钟心跳.setInterval(30000);
    w.infoCenterWindow.时钟在线时长.setInterval(1000);
    hooks::spawn([this] { deleteLeftoverZips(); });
    startModules(0);
}

void Player::startModules(std::size_t next) {
    if (next == modules_.size()) {
        finishStart();
        return;
    }
    modules_[next]->started([this, next] { startModules(next + 1); });
}

void Player::finishStart() {
    hooks::spawn([this] { fetchServerTime(); });
    playlists_.loadPlaylists();
    windows_.mainWindow.show();
}

void Player::initMediaEngines() {
    audio_.init();
    // The FLV engine's host has no visible area: FLV tracks are heard, not seen.
    video_.create(&windows_.mainWindow, 0, 0, 0, 0);
    // The engine carries every decoder it needs: no add-on library is searched for or loaded.
}

void Player::deleteLeftoverZips() {
    for (const std::string& name : process::findFiles(state_.runDirectory, "*.zip"))
        std::remove(paths::join(state_.runDirectory, name).c_str());
}

void Player::fetchServerTime() {
    std::string url = "http://" + settings::text("server.host") + ":" + settings::text("server.web_port") + "/time/";
    std::string body = http::get(url);
    if (body.empty()) return;
    if (auto at = parseDateTime(gbk::toUtf8Lossy(body))) state_.startServerTime.set(*at);
}

void Player::shutDownMainWindow() {
    PlayerWindows& w = windows_;
    // The owned windows go with their owner: none stays frozen on the screen
    // while the end below waits for the modules.
    for (ui::Window* satellite : satelliteWindows(w)) satellite->hideNow();
    // The locks stay: threads that were never joined may still take them.
    w.mainWindow.时钟播放.setInterval(0);
    w.mainWindow.时钟心跳.setInterval(0);
    w.mainWindow.时钟上传统计.setInterval(0);
    w.infoCenterWindow.时钟在线时长.setInterval(0);
    w.infoCenterWindow.时钟更新进度.setInterval(0);
    catalogue_.coverImages.clear();
    catalogue_.listIcons.clear();
    AudioPlayer::Handle stream = transport_.audioStream();
    audio_.stop(stream);
    audio_.freeStream(stream);
    audio_.free();
    // The online time report, the heartbeat's lock and the disconnect are the modules'.
    for (PlayerModule* module : modules_) module->shutDown();
    for (PlayerModule* module : modules_) module->awaitShutDown();
    hooks::sleepMs(1000);
}

void Player::userExit() {
    for (PlayerModule* module : modules_) module->userExit();
    windows_.mainWindow.removeTrayIcon();
    terminateSelf();
}

}  // namespace vd
