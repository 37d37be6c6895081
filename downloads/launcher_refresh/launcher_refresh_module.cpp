/*
 * Makes the launcher refresh a player module. bind creates the refresh with the given engine and
 * installs its window handlers.
 */
#include "downloads/launcher_refresh/launcher_refresh_module.h"

#include "downloads/launcher_refresh/launcher_refresh.h"

namespace vd::downloads {

LauncherRefreshModule::LauncherRefreshModule(http::DownloadEngine& engine) : engine_(engine) {}

LauncherRefreshModule::~LauncherRefreshModule() = default;

void LauncherRefreshModule::bind(PlayerCore& player, ModuleCalls&) {
    refresh_ = std::make_unique<LauncherRefresh>(player, engine_);
    refresh_->bind();
}

}  // namespace vd::downloads
