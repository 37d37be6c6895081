/*
 * Builds each launcher path by joining names onto the software folder. That folder is the stored
 * one or, when it is empty, the running executable's folder, asked again on every call. The
 * player, its package and the settings file all sit in the center folder.
 */
#include "launcher/launcher_paths.h"

#include "common/paths.h"
#include "platform/process/process.h"

namespace vd::launcher {

std::string LauncherPaths::softwareFolder() const { return folder_.empty() ? process::ownFolder() : folder_; }
std::string LauncherPaths::center() const { return paths::join(softwareFolder(), "center"); }
std::string LauncherPaths::settingsFile() const { return paths::join(center(), "配置.ini"); }
std::string LauncherPaths::player() const { return paths::join(center(), "岚川VEdodor"); }
std::string LauncherPaths::package() const { return paths::join(center(), "岚川VEdodor.zip"); }

}  // namespace vd::launcher
