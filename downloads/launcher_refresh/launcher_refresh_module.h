// The refresh of the launcher's files as one module of the player. The engine
// is handed in: the program's own, or a stand-in in tests.
#pragma once

#include "player/module.h"

#include <memory>

namespace vd::http {
class DownloadEngine;
}

namespace vd::downloads {

class LauncherRefresh;

class LauncherRefreshModule final : public PlayerModule {
public:
    explicit LauncherRefreshModule(http::DownloadEngine& engine);
    ~LauncherRefreshModule() override;

    void bind(PlayerCore& player, ModuleCalls& calls) override;

    LauncherRefresh& refresh() { return *refresh_; }

private:
    http::DownloadEngine& engine_;
    std::unique_ptr<LauncherRefresh> refresh_;
};

}  // namespace vd::downloads
