#include "apps/load_settings.h"
#include "common/hooks.h"
#include "downloads/downloads_module.h"
#include "downloads/launcher_refresh/launcher_refresh_module.h"
#include "online/online_module.h"
#include "online/session/channel_link.h"
#include "platform/http/curl_download_engine.h"
#include "platform/ui/qt/qt_desktop.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/skin.h"
#include "platform/ui/qt/translations.h"
#include "platform/ui/qt/view_factory.h"
#include "player/shell/player.h"

#include <QApplication>

int main(int argc, char** argv) {
    vd::loadSettingsOrWarn();
    QApplication app(argc, argv);
    vd::ui::installQtTranslations(app);
    vd::ui::applySkin(app);
    vd::ui::QtLoop loop(app);
    vd::ui::QtDesktop desktop;

    // The player and its modules live until the process ends; nothing frees them:
    // threads that are never joined may still reach them.
    auto* windows = new vd::PlayerWindows;
    for (vd::ui::Window* w : vd::ui::allWindows()) vd::ui::attachView(*w);
    auto* serverLink = new vd::online::ChannelLink;
    auto* online = new vd::online::OnlineModule(*serverLink);
    auto* downloadEngine = new vd::http::CurlDownloadEngine;
    auto* downloads = new vd::downloads::DownloadsModule(*downloadEngine);
    auto* launcherRefresh = new vd::downloads::LauncherRefreshModule(*downloadEngine);
    auto* player = new vd::Player(*windows, vd::PlayerSetup{.modules = {online, downloads, launcherRefresh}});

    player->start();
    int code = loop.run();
    vd::hooks::endProgram(code);
}
