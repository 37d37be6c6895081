// Until the update check is built, the launcher does only its part of the
// handshake: it records itself in "sn", starts the player and stays idle
// until the player ends it.
#include "apps/load_settings.h"
#include "common/hooks.h"
#include "common/ini.h"
#include "common/paths.h"
#include "platform/process/process.h"

#include <cstdio>

int main() {
    vd::loadSettingsOrWarn();
    std::string center = vd::paths::join(vd::process::ownFolder(), "center");
    vd::ini::writeText(vd::paths::join(center, "配置.ini"), "系统", "sn", std::to_string(vd::process::ownId()));
    if (vd::process::startDetached(vd::paths::join(center, "岚川VEdodor"), {}, center) == 0) {
        std::fprintf(stderr, "岚川VEdodor: the player could not be started\n");
        return 1;
    }
    for (;;) vd::hooks::sleepMs(60'000);
}
