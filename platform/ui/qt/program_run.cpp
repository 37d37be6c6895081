#include "platform/ui/qt/program_run.h"

#include "common/hooks.h"
#include "platform/ui/qt/view_factory.h"

#include <unistd.h>

namespace vd::ui {
namespace {

// A worker that ended the program waits here for the process to go: it must
// not unwind into code that goes on as if nothing happened.
[[noreturn]] void park() {
    for (;;) ::pause();
}

}  // namespace

int runProgram(QtLoop& loop, const std::function<void()>& start) {
    // Stays installed after the loop: a worker may still end the program while main returns.
    hooks::setExitHook([&loop](hooks::ExitKind kind, int code) {
        if (kind == hooks::ExitKind::Immediate) ::_exit(code);
        loop.quit(code);
        if (!loop.isUiThread()) park();
        // On the UI thread hooks throws ProcessExit: the handler unwinds to the loop.
    });
    int code = 0;
    try {
        start();
        code = loop.run();
    } catch (const hooks::ProcessExit& exit) {
        code = exit.code;  // ended while starting: the loop never runs
    }
    hooks::runOrderlyEnd();
    detachAllViews();
    loop.close();
    return code;
}

}  // namespace vd::ui
