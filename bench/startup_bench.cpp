// Start-up to the main window, in real processes on a real X display (run
// under xvfb-run -a): the time from starting the built player program in a
// software folder of its own, against the stand-in server on 127.0.0.1, until
// the X server maps its main window (a top-level window of the main window's
// size whose _NET_WM_PID is the program). Beside it, in the same run and
// with the same signal, a bare Qt program of ours that opens one window of the
// same size. Each repetition starts both, in turns; Google Benchmark prints the
// medians.
#include "common/ini.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using vd::test::spawnIn;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 978, kHeight = 603;  // the player's main window
constexpr auto kTimeout = std::chrono::seconds(60);

vd::test::DevServerProcess& server() {
    static auto* s = new vd::test::DevServerProcess;  // ended by the exit handler below
    static bool registered = [] { return std::atexit([] { delete s; }) == 0; }();
    (void)registered;
    return *s;
}

// Watches the display for top-level windows being mapped.
class MapWatch {
public:
    MapWatch() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window may be gone when asked about
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
        XSync(display_, False);
    }
    ~MapWatch() {
        if (display_) XCloseDisplay(display_);
    }
    bool open() const { return display_ != nullptr; }

    // Waits until a window of `pid` of the given size is mapped; the moment, or nothing on time-out.
    std::optional<Clock::time_point> waitForWindow(pid_t pid, Clock::time_point deadline) {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type != MapNotify) continue;
                const auto at = Clock::now();
                if (ownerOf(e.xmap.window) == pid && sizeIs(e.xmap.window, kWidth, kHeight)) return at;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
    }

private:
    pid_t ownerOf(Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(display_, w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    bool sizeIs(Window w, int width, int height) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) && a.width == width && a.height == height;
    }

    Display* display_;
    Atom pidAtom_ = None;
};

void endProcess(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A software folder as installed: the player in center/, and in the launcher's
// place a stand-in (a copy of sleep) that the player's settings name as the
// launcher that started it, as the launcher does before it starts the player.
struct SoftwareFolder {
    vd::test::TempDir dir;
    fs::path software = fs::path(dir.path()) / "software";
    fs::path center = software / "center";
    std::string player = (center / "岚川VEdodor").string();
    std::string settings = dir.file("settings.conf");
    std::string log = dir.file("programs.log");
    pid_t launcher = 0;

    SoftwareFolder() {
        fs::create_directories(center);
        fs::copy_file(VEDODOR_PLAYER_PROGRAM, player);
        const std::string launcherCopy = (software / "岚川VEdodor").string();
        fs::copy_file("/bin/sleep", launcherCopy);
        launcher = spawnIn({launcherCopy, "600"}, software.string(), {}, log);
        vd::ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));
        vd::test::DevServerProcess& s = server();
        vd::test::writeAll(settings, "server.host = 127.0.0.1\nserver.port = " + std::to_string(s.tcpPort()) +
                                         "\nserver.web_port = " + std::to_string(s.webPort()) +
                                         "\nupdate.page_url = " + s.webBase() + "/uptxt.html" +
                                         "\nupdate.fallback_page_url = " + s.webBase() + "/uptxt_utf8.html\n");
    }
    ~SoftwareFolder() { endProcess(launcher); }
};

// Milliseconds from the start of `argv` until its window is mapped; -1 when it never came.
double timeToWindow(MapWatch& watch, std::vector<std::string> argv, const std::string& folder,
                    const std::vector<std::string>& env, const std::string& log) {
    const auto start = Clock::now();
    const pid_t pid = spawnIn(std::move(argv), folder, env, log);
    if (pid <= 0) return -1;
    const auto shown = watch.waitForWindow(pid, start + kTimeout);
    endProcess(pid);
    return shown ? std::chrono::duration<double, std::milli>(*shown - start).count() : -1;
}

void StartUpToMainWindow(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display: run under xvfb-run -a");
        return;
    }
    if (!server().running()) {
        state.SkipWithError(("the stand-in server did not start: " + server().error()).c_str());
        return;
    }
    MapWatch watch;
    if (!watch.open()) {
        state.SkipWithError("cannot open the X display");
        return;
    }
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"};
    for (auto _ : state) {
        // Each starts from a fresh folder; the programs' files are in the page cache after the first repetition.
        SoftwareFolder ours;
        vd::test::TempDir bareFolder;
        std::vector<std::string> ourEnv = env;
        ourEnv.push_back("VEDODOR_SETTINGS=" + ours.settings);
        const double bare = timeToWindow(watch, {VEDODOR_BARE_WINDOW_PROGRAM, std::to_string(kWidth),
                                                 std::to_string(kHeight)},
                                         bareFolder.path(), env, bareFolder.file("bare.log"));
        const double player = timeToWindow(watch, {ours.player}, ours.center.string(), ourEnv, ours.log);
        if (bare < 0 || player < 0) {
            const std::string why = bare < 0 ? "the bare window never came"
                                             : "the player's main window never came; it said:\n" + vd::test::readAll(ours.log);
            state.SkipWithError(why.c_str());
            break;
        }
        state.counters["player_ms"] = player;
        state.counters["bare_qt_ms"] = bare;
        state.counters["ratio_vs_bare"] = player / bare;
    }
}

BENCHMARK(StartUpToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
