// The libraries of calls the player loads from beside itself on first use
// (libvedodor_*.so). A copied program or a broken install lacks one; the player
// would then run on without what it brings and with no word why, so it looks
// for them before it starts.
#pragma once

#include <string>
#include <vector>

namespace vd {

// The module files that do not lie in `folder` as regular files, in load order.
std::vector<std::string> missingModules(const std::string& folder);

// Whether every module lies in `folder`; when not, one box names the missing
// ones and the folder they belong in.
bool checkModulesBeside(const std::string& folder);

}  // namespace vd
