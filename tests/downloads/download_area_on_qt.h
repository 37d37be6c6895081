// The download area with its Qt views, as the person sees it: a player whose
// folder is "software/center" in the test's folder, bound with the downloads
// module and the launcher refresh over stub engines, every window given its
// view, and the information centre and the download dialog loaded.
#pragma once

#include "common/settings.h"
#include "downloads/downloads_module.h"
#include "downloads/launcher_refresh/launcher_refresh_module.h"
#include "platform/ui/qt/view_factory.h"
#include "player/shell/player.h"
#include "tests/downloads/stub_engine.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

namespace vd::test {

// QtBase: the Qt fixture the test needs (the plain one, or the screenshots' one).
template <class QtBase>
class DownloadAreaOnQt : public QtBase {
protected:
    DownloadAreaOnQt() {
        std::filesystem::create_directories(center);
        for (ui::Window* w : ui::allWindows()) ui::attachView(*w);
        player.state().runDirectory = center.string();
        player.bind();
        for (ui::Window* w : {static_cast<ui::Window*>(&windows.infoCenterWindow),
                              static_cast<ui::Window*>(&windows.newDownloadWindow)})
            w->load(&windows.mainWindow);
    }
    ~DownloadAreaOnQt() override {
        for (ui::Window* w : ui::allWindows()) ui::detachView(*w);
        settings::resetToDefaults();
    }

    TempDir dir;
    std::filesystem::path center = std::filesystem::path(dir.path()) / "software" / "center";
    StubEngine engine;
    downloads::DownloadsModule module{engine, dir.path() + "/Data"};
    StubEngine refreshEngine;
    downloads::LauncherRefreshModule refresh{refreshEngine};
    PlayerWindows windows;
    Player player{windows, PlayerSetup{.folder = center.string(), .modules = {&module, &refresh}}};
};

}  // namespace vd::test
