#include "apps/program_start.h"
#include "launcher/launcher.h"
#include "platform/http/curl_download_engine.h"
#include "platform/ui/qt/view_factory.h"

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
    return vd::runDesktopProgram(
        argc, argv,
        [] {
            program = new LauncherProgram;
            vd::ui::attachView(program->window);
        },
        [] { program->launcher.start(); });
}
