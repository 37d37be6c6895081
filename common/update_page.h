// The operator's update page, read by both programs: each value stands
// between its start marker and the first "】" after it, anywhere in the page.
// The page is GBK on the wire; its fallback copy is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vd {

struct UpdatePage {
    std::string notes;               // "更新说明【": the player's release notes
    std::string playerVersion;       // "最新版本【"
    std::string playerPackageUrl;    // "下载地址2【"
    std::string launcherVersion;     // "updata版本【"
    std::string launcherPackageUrl;  // "updata地址【"
};

// The page's text as UTF-8: its bytes up to the first zero byte, decoded from
// GBK, or taken as they are when the page is UTF-8 (the fallback page).
std::string updatePageText(std::string_view bytes, bool utf8);

// The values of a page's text; a value whose marker or end is missing is empty.
UpdatePage readUpdatePage(std::string_view text);

}  // namespace vd
