/*
 * A value set by setSystemTrayAvailable overrides Qt's answer until nullopt clears it.
 */
#include "platform/ui/qt/system_tray.h"

#include <QSystemTrayIcon>

namespace vd::ui {
namespace {
std::optional<bool> decided;
}

bool systemTrayAvailable() { return decided ? *decided : QSystemTrayIcon::isSystemTrayAvailable(); }

void setSystemTrayAvailable(std::optional<bool> available) { decided = available; }

}  // namespace vd::ui
