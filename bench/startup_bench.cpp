// Start-up to the main window, in real processes on a real X display (run
// under xvfb-run -a): the time from starting the built player program in a
// software folder of its own, against the stand-in server on 127.0.0.1, until
// the X server maps its main window (a top-level window of the main window's
// size whose _NET_WM_PID is the program). Beside it, in the same run and
// with the same signal, a bare Qt program of ours that opens one window of the
// same size. Each repetition starts both, in turns; Google Benchmark prints the
// medians. StartUpSteps then runs the player once more under strace and prints
// where the time goes between the start-up's steps.
//
// Every program it starts runs in the benchmark's own process group, which a
// supervising parent ends whichever way the benchmark ends (a crash included);
// the X connection stays open for the whole run, so that the display is never
// left without a client (a bare Xvfb resets then).
#include "common/ini.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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

    // Waits until a window of the given size whose owner passes `owned` is mapped;
    // the moment, or nothing on time-out.
    std::optional<Clock::time_point> waitForWindow(pid_t pid, Clock::time_point deadline) {
        return waitForWindow([pid](pid_t owner) { return owner == pid; }, deadline);
    }
    std::optional<Clock::time_point> waitForWindow(const std::function<bool(pid_t)>& owned, Clock::time_point deadline) {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type != MapNotify) continue;
                const auto at = Clock::now();
                if (owned(ownerOf(e.xmap.window)) && sizeIs(e.xmap.window, kWidth, kHeight)) return at;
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

// One connection for the whole run: see above.
MapWatch& mapWatch() {
    static MapWatch watch;
    return watch;
}

void endProcess(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A started program, ended when it goes out of scope.
struct Child {
    pid_t pid = 0;
    explicit Child(pid_t p) : pid(p) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { endProcess(pid); }
};

// A software folder as installed: the player and its media module in center/, and in the launcher's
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
        fs::copy_file(VEDODOR_MEDIA_MODULE, center / fs::path(VEDODOR_MEDIA_MODULE).filename());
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
    const Child child(spawnIn(std::move(argv), folder, env, log));
    if (child.pid <= 0) return -1;
    const auto shown = watch.waitForWindow(child.pid, start + kTimeout);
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
    MapWatch& watch = mapWatch();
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

pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // pid (name) state ppid ...: the name may hold spaces and brackets
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    int ppid = 0;
    return std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 ? ppid : 0;
}

double epochMs(std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// The steps of the player's start-up, seen from the system calls it makes, in
// milliseconds from posix_spawn: each the first line of the trace that shows it.
struct Step {
    const char* counter;
    std::function<bool(const std::string& call)> seen;
};

void StartUpSteps(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display: run under xvfb-run -a");
        return;
    }
    if (::access("/usr/bin/strace", X_OK) != 0) {
        state.SkipWithError("needs /usr/bin/strace");
        return;
    }
    if (!server().running() || !mapWatch().open()) {
        state.SkipWithError("the stand-in server or the X display is missing");
        return;
    }
    const std::string port = "htons(" + std::to_string(server().tcpPort()) + ")";
    for (auto _ : state) {
        SoftwareFolder ours;
        const std::string trace = ours.dir.file("strace.log");
        const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy", "VEDODOR_SETTINGS=" + ours.settings};
        const std::vector<Step> steps = {
            {"s1_exec_ms", [](const std::string& c) { return c.starts_with("execve("); }},
            {"s2_main_ms", [&](const std::string& c) { return c.starts_with("openat(") && c.find(ours.settings) != std::string::npos; }},
            {"s3_x_connected_ms", [](const std::string& c) { return c.starts_with("connect(") && c.find(".X11-unix") != std::string::npos; }},
            {"s4_font_ms", [](const std::string& c) { return c.starts_with("openat(") && c.find("fonts") != std::string::npos; }},
            {"s5_server_ms", [&](const std::string& c) { return c.starts_with("connect(") && c.find(port) != std::string::npos; }},
        };
        const auto spawned = std::chrono::system_clock::now();
        const auto start = Clock::now();
        // Only the calls named stop the program (seccomp): the tracing costs little.
        const Child tracer(spawnIn({"/usr/bin/strace", "-f", "-ttt", "-qq", "--seccomp-bpf", "-e", "trace=execve,openat,connect",
                                    "-e", "signal=none", "-o", trace, ours.player},
                                   ours.center.string(), env, ours.log));
        pid_t player = 0;
        const auto shown = mapWatch().waitForWindow(
            [&](pid_t owner) {
                if (owner <= 0 || parentOf(owner) != tracer.pid) return false;
                player = owner;
                return true;
            },
            start + kTimeout);
        if (!shown) {
            state.SkipWithError(("the player's main window never came; it said:\n" + vd::test::readAll(ours.log)).c_str());
            break;
        }
        // strace writes the rest of its log when the traced program has ended.
        ::kill(player, SIGKILL);
        for (int waited = 0; waited < 1000 && ::waitpid(tracer.pid, nullptr, WNOHANG) == 0; ++waited) ::usleep(10'000);
        std::ifstream lines(trace);
        std::vector<double> at(steps.size(), -1);
        int opens = 0, libraries = 0;
        for (std::string line; std::getline(lines, line);) {
            // "<pid> <seconds since the epoch> <call>(...) = <result>"
            const auto time = line.find(' '), call = line.find(' ', time + 1);
            if (time == std::string::npos || call == std::string::npos) continue;
            const std::string what = line.substr(call + 1);
            opens += what.starts_with("openat(");
            // a shared library found and opened (not the misses along the search path)
            libraries += what.starts_with("openat(") && what.find(".so") != std::string::npos && what.find(" = -1 ") == std::string::npos;
            const double ms = std::atof(line.c_str() + time + 1) * 1000.0 - epochMs(spawned);
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (at[i] < 0 && steps[i].seen(what)) at[i] = ms;
        }
        for (std::size_t i = 0; i < steps.size(); ++i) state.counters[steps[i].counter] = at[i];
        state.counters["s6_mapped_ms"] = std::chrono::duration<double, std::milli>(*shown - start).count();
        state.counters["files_opened"] = opens;
        state.counters["libraries_opened"] = libraries;
    }
}

BENCHMARK(StartUpSteps)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

pid_t benchGroup = 0;

}  // namespace

// The benchmarks run in a child that leads a process group of its own, with
// every program they start; this parent ends that group when the child has
// ended, however it ended, and when it is itself asked to end.
int main(int argc, char** argv) {
    const pid_t parent = ::getpid();
    const pid_t bench = ::fork();
    if (bench < 0) return 1;
    if (bench == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) return 1;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    ::setpgid(bench, bench);  // either side may come first
    benchGroup = bench;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, [](int) { ::kill(-benchGroup, SIGKILL); });
    int status = 0;
    while (::waitpid(bench, &status, 0) < 0 && errno == EINTR) {
    }
    ::kill(-bench, SIGKILL);  // whatever it left running
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
