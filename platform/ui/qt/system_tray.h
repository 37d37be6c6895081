// Whether the desktop has a system tray to hold an icon. Qt asks the desktop;
// a program or test may decide instead (a desktop without a tray, or with one).
#pragma once

#include <optional>

namespace vd::ui {

bool systemTrayAvailable();
// nullopt goes back to asking Qt. UI thread.
void setSystemTrayAvailable(std::optional<bool> available);

}  // namespace vd::ui
