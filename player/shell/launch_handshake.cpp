#include "player/shell/launch_handshake.h"

#include "common/hooks.h"
#include "common/ini.h"
#include "common/paths.h"
#include "platform/process/process.h"
#include "platform/ui/desktop.h"

#include <filesystem>

namespace vd {

std::string launcherPath(const std::string& runDirectory) {
    return paths::join(paths::folder(runDirectory), "岚川VEdodor");
}

void writePlayerProcessId(const std::string& settingsFile, int ownProcessId) {
    ini::writeText(settingsFile, "系统", "dk", std::to_string(ownProcessId));
}

void terminateSelf() { hooks::exitImmediately(0); }

namespace {

// "sn" may be stale and name any process by now: only the launcher's own
// executable counts, and never this player.
bool isOurLauncher(int id, const std::string& launcher, int ownProcessId) {
    if (id <= 0 || id == ownProcessId) return false;
    std::string executable = process::executableOf(id);
    if (executable.empty()) return false;
    std::error_code ignored;
    return std::filesystem::weakly_canonical(executable, ignored) == std::filesystem::weakly_canonical(launcher, ignored);
}

}  // namespace

void checkLaunchHandshake(const std::string& settingsFile, const std::string& launcher, int ownProcessId) {
    long long sn = ini::readInt(settingsFile, "系统", "sn");
    int id = sn > 0 && sn <= 0x7FFFFFFF ? static_cast<int>(sn) : 0;
    if (isOurLauncher(id, launcher, ownProcessId)) {
        process::kill(id);
        return;
    }
    ui::skinnedMessageBox("需要更新后启动，岚川VEdodor感谢您的支持！", 0, "软件需要更新");
    terminateSelf();
}

}  // namespace vd
