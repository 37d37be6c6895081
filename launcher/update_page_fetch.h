// Fetching the update page for the launcher: the page itself (GBK), and its
// UTF-8 copy at the fallback address when the page gives nothing.
#pragma once

#include <string>

namespace vd::launcher {

// The page's text as UTF-8: at most two attempts, each asking the update page
// (15 s) and then, when that gave nothing, the fallback page (30 s). Empty when
// every answer was empty.
std::string fetchUpdatePage(const std::string& pageUrl, const std::string& fallbackUrl);

}  // namespace vd::launcher
