#include "apps/load_settings.h"
#include "common/hooks.h"
#include "platform/ui/qt/qt_desktop.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/view_factory.h"
#include "player/player_windows.h"
#include "player/startup.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    vd::loadSettingsOrWarn();
    QApplication app(argc, argv);
    vd::ui::QtLoop loop(app);
    vd::ui::QtDesktop desktop;

    // Every global object lives until the process ends; nothing frees them.
    auto* windows = new vd::PlayerWindows;
    for (vd::ui::Window* w : vd::ui::allWindows()) vd::ui::attachView(*w);

    vd::startPlayer(*windows);
    int code = loop.run();
    vd::hooks::endProgram(code);
}
