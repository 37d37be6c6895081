#include "apps/load_settings.h"
#include "launcher/launcher.h"
#include "platform/http/curl_download_engine.h"
#include "platform/ui/qt/program_run.h"
#include "platform/ui/qt/qt_desktop.h"
#include "platform/ui/qt/qt_loop.h"
#include "platform/ui/qt/skin.h"
#include "platform/ui/qt/translations.h"
#include "platform/ui/qt/view_factory.h"
#include "platform/ui/qt/x11_painting.h"

#include <QApplication>

namespace {

// Kept until the process ends: threads that are never joined may still reach it.
struct LauncherProgram {
    vd::launcher::UpdaterWindow window;
    vd::http::CurlDownloadEngine engine;
    vd::launcher::Launcher launcher{window, engine};
};

LauncherProgram* program = nullptr;

}  // namespace

int main(int argc, char** argv) {
    vd::loadSettingsOrWarn();
    vd::ui::paintWithoutSharedMemory();
    QApplication app(argc, argv);
    vd::ui::installQtTranslations(app);
    vd::ui::applySkin(app);
    // Never destroyed, like the program: its workers may post or ask until the process is gone.
    auto& loop = *new vd::ui::QtLoop(app);
    new vd::ui::QtDesktop;

    program = new LauncherProgram;
    vd::ui::attachView(program->window);
    return vd::ui::runProgram(loop, [] { program->launcher.start(); });
}
