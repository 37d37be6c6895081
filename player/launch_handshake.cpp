#include "player/launch_handshake.h"

#include "common/ini.h"
#include "common/paths.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"
#include "player/shared_state.h"
#include "player/startup.h"

#include <filesystem>

namespace vd {

std::string launcherPath() { return paths::join(paths::folder(runDirectory), "岚川VEdodor"); }

void writePlayerProcessId() { ini::writeText(settingsFile(), "系统", "dk", std::to_string(ownProcessId)); }

namespace {

// "sn" may be stale and name any process by now: only the launcher's own
// executable counts, and never this player.
bool isOurLauncher(int id) {
    if (id <= 0 || id == ownProcessId) return false;
    std::string executable = process::executableOf(id);
    if (executable.empty()) return false;
    std::error_code ignored;
    return std::filesystem::weakly_canonical(executable, ignored) ==
           std::filesystem::weakly_canonical(launcherPath(), ignored);
}

}  // namespace

void checkLaunchHandshake() {
    long long sn = ini::readInt(settingsFile(), "系统", "sn");
    int id = sn > 0 && sn <= 0x7FFFFFFF ? static_cast<int>(sn) : 0;
    if (isOurLauncher(id)) {
        process::kill(id);
        return;
    }
    ui::skinnedMessageBox("需要更新后启动，岚川VEdodor感谢您的支持！", 0, "软件需要更新");
    terminateSelf();
}

}  // namespace vd
