// The update page both programs read: release notes, the two latest versions
// and the addresses of the two packages, each value between its marker and "】".
#pragma once

#include "devserver/protocol/web_addresses.h"

#include <string>

namespace vd::devserver {

struct ReleaseInfo {
    std::string playerVersion;
    std::string launcherVersion;
    std::string notes;
};

// The page as UTF-8; the web port sends its GBK form.
std::string updatePageText(const ReleaseInfo& release, const WebAddresses& web);

}  // namespace vd::devserver
