#include "apps/load_settings.h"
#include "downloads/downloads_module.h"
#include "downloads/launcher_refresh/launcher_refresh_module.h"
#include "online/online_module.h"
#include "online/session/channel_link.h"
#include "platform/http/curl_download_engine.h"
#include "platform/ui/qt/program_run.h"
#include "platform/ui/qt/qt_desktop.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/skin.h"
#include "platform/ui/qt/translations.h"
#include "platform/ui/qt/view_factory.h"
#include "platform/ui/qt/x11_painting.h"
#include "player/shell/player.h"

#include <QApplication>

namespace {

// The player and its modules live until the process ends; nothing frees them:
// threads that are never joined may still reach them.
struct PlayerProgram {
    vd::PlayerWindows windows;
    vd::online::ChannelLink serverLink;
    vd::online::OnlineModule online{serverLink};
    vd::http::CurlDownloadEngine downloadEngine;
    vd::downloads::DownloadsModule downloads{downloadEngine};
    vd::downloads::LauncherRefreshModule launcherRefresh{downloadEngine};
    vd::Player player{windows, vd::PlayerSetup{.modules = {&online, &downloads, &launcherRefresh}}};
};

PlayerProgram* program = nullptr;

}  // namespace

int main(int argc, char** argv) {
    vd::loadSettingsOrWarn();
    vd::ui::paintWithoutSharedMemory();
    QApplication app(argc, argv);
    vd::ui::installQtTranslations(app);
    vd::ui::applySkin(app);
    // Never destroyed, like the program: its workers may post or ask until the process is gone.
    auto& loop = *new vd::ui::QtLoop(app);
    new vd::ui::QtDesktop;

    program = new PlayerProgram;
    for (vd::ui::Window* w : vd::ui::allWindows()) vd::ui::attachView(*w);
    return vd::ui::runProgram(loop, [] { program->player.start(); });
}
