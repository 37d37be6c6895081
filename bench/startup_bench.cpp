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
#include "bench/real_player.h"
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vd::bench;
using vd::test::spawnIn;

constexpr int kWidth = 978, kHeight = 603;  // the player's main window
constexpr auto kTimeout = std::chrono::seconds(60);

bool mainWindowSize(int width, int height) { return width == kWidth && height == kHeight; }

// Milliseconds from the start of `argv` until its window is mapped; -1 when it never came.
double timeToWindow(MapWatch& watch, std::vector<std::string> argv, const std::string& folder,
                    const std::vector<std::string>& env, const std::string& log) {
    const auto start = Clock::now();
    const Child child(spawnIn(std::move(argv), folder, env, log));
    if (child.pid <= 0) return -1;
    Clock::time_point shown;
    if (watch.waitForWindow([&](pid_t owner) { return owner == child.pid; }, mainWindowSize, start + kTimeout,
                            &shown) == 0)
        return -1;
    return std::chrono::duration<double, std::milli>(shown - start).count();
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
    MapWatch& watch = MapWatch::instance();
    if (!watch.open()) {
        state.SkipWithError("cannot open the X display");
        return;
    }
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"};
    for (auto _ : state) {
        // Each starts from a fresh folder; the programs' files are in the page cache after the first repetition.
        SoftwareFolder ours(VEDODOR_PLAYER_PROGRAM);
        vd::test::TempDir bareFolder;
        std::vector<std::string> ourEnv = env;
        ourEnv.push_back("VEDODOR_SETTINGS=" + ours.settings);
        const double bare =
            timeToWindow(watch, {VEDODOR_BARE_WINDOW_PROGRAM, std::to_string(kWidth), std::to_string(kHeight)},
                         bareFolder.path(), env, bareFolder.file("bare.log"));
        const double player = timeToWindow(watch, {ours.player}, ours.center.string(), ourEnv, ours.log);
        if (bare < 0 || player < 0) {
            const std::string why =
                bare < 0 ? "the bare window never came"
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
    if (!server().running() || !MapWatch::instance().open()) {
        state.SkipWithError("the stand-in server or the X display is missing");
        return;
    }
    const std::string port = "htons(" + std::to_string(server().tcpPort()) + ")";
    for (auto _ : state) {
        SoftwareFolder ours(VEDODOR_PLAYER_PROGRAM);
        const std::string trace = ours.dir.file("strace.log");
        const std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy",
                                              "VEDODOR_SETTINGS=" + ours.settings};
        const std::vector<Step> steps = {
            {"s1_exec_ms", [](const std::string& c) { return c.starts_with("execve("); }},
            {"s2_main_ms",
             [&](const std::string& c) {
                 return c.starts_with("openat(") && c.find(ours.settings) != std::string::npos;
             }},
            {"s3_x_connected_ms",
             [](const std::string& c) {
                 return c.starts_with("connect(") && c.find(".X11-unix") != std::string::npos;
             }},
            {"s4_font_ms",
             [](const std::string& c) { return c.starts_with("openat(") && c.find("fonts") != std::string::npos; }},
            {"s5_server_ms",
             [&](const std::string& c) { return c.starts_with("connect(") && c.find(port) != std::string::npos; }},
        };
        const auto spawned = std::chrono::system_clock::now();
        const auto start = Clock::now();
        // Only the calls named stop the program (seccomp): the tracing costs little.
        const Child tracer(spawnIn({"/usr/bin/strace", "-f", "-ttt", "-qq", "--seccomp-bpf", "-e",
                                    "trace=execve,openat,connect", "-e", "signal=none", "-o", trace, ours.player},
                                   ours.center.string(), env, ours.log));
        pid_t player = 0;
        Clock::time_point shown;
        const unsigned long window = MapWatch::instance().waitForWindow(
            [&](pid_t owner) {
                if (owner <= 0 || parentOf(owner) != tracer.pid) return false;
                player = owner;
                return true;
            },
            mainWindowSize, start + kTimeout, &shown);
        if (window == 0) {
            state.SkipWithError(
                ("the player's main window never came; it said:\n" + vd::test::readAll(ours.log)).c_str());
            break;
        }
        // strace writes the rest of its log when the traced program has ended.
        ::kill(player, SIGKILL);
        for (int waited = 0; waited < 1000 && ::waitpid(tracer.pid, nullptr, WNOHANG) == 0; ++waited) ::usleep(10'000);
        std::ifstream lines(trace);
        std::vector<double> at(steps.size(), -1);
        int opens = 0, libraries = 0;
        for (std::string line; std::getline(lines, line);) {
            // "<pid> <seconds since the epoch> <call>(...) = <result>", the pid padded with spaces
            const auto time = line.find_first_not_of(' ', line.find(' '));
            const auto call = line.find(' ', time);
            if (time == std::string::npos || call == std::string::npos) continue;
            const std::string what = line.substr(call + 1);
            opens += what.starts_with("openat(");
            // a shared library found and opened (not the misses along the search path)
            libraries += what.starts_with("openat(") && what.find(".so") != std::string::npos &&
                         what.find(" = -1 ") == std::string::npos;
            const double ms = std::atof(line.c_str() + time) * 1000.0 - epochMs(spawned);
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (at[i] < 0 && steps[i].seen(what)) at[i] = ms;
        }
        for (std::size_t i = 0; i < steps.size(); ++i) state.counters[steps[i].counter] = at[i];
        state.counters["s6_mapped_ms"] = std::chrono::duration<double, std::milli>(shown - start).count();
        state.counters["files_opened"] = opens;
        state.counters["libraries_opened"] = libraries;
    }
}

BENCHMARK(StartUpSteps)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

// The benchmarks run in a child that leads a process group with every program they start.
int main(int argc, char** argv) { return runSupervised(argc, argv); }
