// Opening a web page, a file or a folder with the desktop's default program.
#pragma once

#include <functional>
#include <string>

namespace vd::shell {

// Hands `target` to xdg-open as one argument, never through a shell; returns
// whether the opener could be started. Web pages are opened only as http or https.
bool openUrl(const std::string& url);
bool openPath(const std::string& path);

// Tests replace the opener; nullptr goes back to xdg-open.
using Opener = std::function<bool(const std::string& target)>;
void setOpener(Opener opener);

}  // namespace vd::shell
