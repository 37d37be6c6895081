#include "apps/program_start.h"
#include "common/hooks.h"
#include "downloads/downloads_module.h"
#include "downloads/launcher_refresh/launcher_refresh_module.h"
#include "online/online_module.h"
#include "online/session/channel_link.h"
#include "platform/http/curl_download_engine.h"
#include "platform/process/process.h"
#include "platform/ui/qt/view_factory.h"
#include "player/shell/module_check.h"
#include "player/shell/player.h"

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

constexpr int kModulesMissing = 1;

}  // namespace

int main(int argc, char** argv) {
    return vd::runDesktopProgram(
        argc, argv,
        [] {
            program = new PlayerProgram;
            // The main window's view at once; the hidden windows' when they first show.
            vd::ui::attachView(program->windows.mainWindow);
            for (vd::ui::Window* w : vd::ui::allWindows()) vd::ui::attachViewWhenShown(*w);
        },
        [] {
            // Without its modules the player says which it lacks and ends before
            // any window shows, with a status that tells a broken install.
            if (!vd::checkModulesBeside(vd::process::ownFolder())) vd::hooks::endProgram(kModulesMissing);
            program->player.start();
        });
}
