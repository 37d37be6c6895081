// The player's side of the handshake with the launcher, through the keys "dk"
// and "sn" of section "系统" in "配置.ini".
#pragma once

#include <string>

namespace vd {

// Writes "dk" := this player's process id; a failed write is ignored.
void writePlayerProcessId(const std::string& settingsFile, int ownProcessId);

// The launcher that started this player is ended and the start goes on. When
// "sn" names no live launcher the user is told and the player ends itself.
void checkLaunchHandshake(const std::string& settingsFile, const std::string& launcherPath, int ownProcessId);

// Where the launcher lies: the folder above the player's, same file name.
std::string launcherPath(const std::string& runDirectory);

// Ends this process at once: no handler, no saving, no report.
[[noreturn]] void terminateSelf();

}  // namespace vd
