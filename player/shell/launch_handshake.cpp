#include "player/shell/launch_handshake.h"

#include "common/hooks.h"
#include "common/ini.h"
#include "common/paths.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"

namespace vd {

std::string launcherPath(const std::string& runDirectory) {
    return paths::join(paths::folder(runDirectory), "岚川VEdodor");
}

void writePlayerProcessId(const std::string& settingsFile, int ownProcessId) {
    ini::writeText(settingsFile, "系统", "dk", std::to_string(ownProcessId));
}

void terminateSelf() { hooks::exitImmediately(0); }

void checkLaunchHandshake(const std::string& settingsFile, const std::string& launcher, int ownProcessId) {
    // "sn" may be stale and name any process by now: only the launcher's own
    // executable counts, and never this player.
    const long long sn = ini::readInt(settingsFile, "系统", "sn");
    if (sn != ownProcessId && process::runs(sn, launcher)) {
        process::kill(static_cast<int>(sn));
        return;
    }
    ui::skinnedMessageBox("需要更新后启动，岚川VEdodor感谢您的支持！", 0, "软件需要更新");
    terminateSelf();
}

}  // namespace vd
