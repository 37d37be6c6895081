#include "apps/load_settings.h"
#include "common/hooks.h"
#include "launcher/launcher.h"
#include "platform/http/curl_download_engine.h"
#include "platform/ui/qt/qt_desktop.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/skin.h"
#include "platform/ui/qt/translations.h"
#include "platform/ui/qt/view_factory.h"

#include <QApplication>

int main(int argc, char** argv) {
    vd::loadSettingsOrWarn();
    QApplication app(argc, argv);
    vd::ui::installQtTranslations(app);
    vd::ui::applySkin(app);
    vd::ui::QtLoop loop(app);
    vd::ui::QtDesktop desktop;

    // Kept until the process ends: threads that are never joined may still reach them.
    auto* window = new vd::launcher::UpdaterWindow;
    vd::ui::attachView(*window);
    auto* engine = new vd::http::CurlDownloadEngine;
    auto* launcher = new vd::launcher::Launcher(*window, *engine);

    launcher->start();
    int code = loop.run();
    vd::hooks::endProgram(code);
}
