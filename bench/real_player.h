// The built player program run as a person runs it, for benchmarks that
// measure it from outside: on a real X display (run under xvfb-run -a), in a
// software folder of its own, against the stand-in server on 127.0.0.1, with
// sound on SDL's silent dummy output. Windows are found by the maps the X
// server reports and driven with xdotool; costs are read from /proc.
//
// runSupervised() keeps every program a benchmark starts in one process group
// that is ended whichever way the benchmark ends.
#pragma once

#include "tests/support/devserver_fixture.h"
#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vd::bench {

using Clock = std::chrono::steady_clock;

// Runs the benchmarks in a child that leads a process group with every program
// it starts; ends that group when the child ends or this process is told to end.
int runSupervised(int argc, char** argv);

// The stand-in server, started once and ended at exit.
test::DevServerProcess& server();

// Ends a started program (SIGKILL) and reaps it.
void endProcess(pid_t pid);

// A started program, ended when it goes out of scope.
struct Child {
    pid_t pid = 0;
    explicit Child(pid_t p) : pid(p) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { endProcess(pid); }
};

// Top-level windows being mapped on the display; one connection for the whole
// run, so that the display is never left without a client (a bare Xvfb resets then).
class MapWatch {
public:
    static MapWatch& instance();
    bool open() const;
    // The first window mapped from now on whose owner is `pid` and that passes
    // `fits` (width, height); 0 on time-out. Override-redirect windows (tooltips, menus) are passed over.
    unsigned long waitForWindow(pid_t pid, const std::function<bool(int, int)>& fits, Clock::time_point deadline);
    // The same for an owner that passes `owned`; `mappedAt`, when given, gets the moment the map was read.
    unsigned long waitForWindow(const std::function<bool(pid_t)>& owned, const std::function<bool(int, int)>& fits,
                                Clock::time_point deadline, Clock::time_point* mappedAt = nullptr);

private:
    MapWatch();
    struct Impl;
    Impl* impl_;
};

// A software folder as installed, with the player in center/ and a stand-in
// launcher (a copy of sleep) that the player's settings name as its starter.
struct SoftwareFolder {
    test::TempDir dir;
    std::filesystem::path software = std::filesystem::path(dir.path()) / "software";
    std::filesystem::path center = software / "center";
    std::string player = (center / "岚川VEdodor").string();
    std::string settings = dir.file("settings.conf");
    std::string log = dir.file("programs.log");
    pid_t launcher = 0;

    explicit SoftwareFolder(const std::string& playerProgram);
    ~SoftwareFolder();
};

// Runs xdotool with these arguments and waits for it; false when it failed.
bool xdotool(const std::vector<std::string>& args);

// The real player, started and shown: its main window found, ready for input.
class RealPlayer {
public:
    explicit RealPlayer(const std::string& playerProgram);
    bool started() const { return window_ != 0; }
    const std::string& failure() const { return failure_; }
    pid_t pid() const { return child_.pid; }
    // Adds a file to the local playlist through the open button and its file box.
    bool addLocalFile(const std::string& path);
    // Clicks the first playlist entry, which plays it.
    bool clickFirstEntry();
    // Clicks the repeat button once: from the first mode, a song that ends plays again.
    bool clickRepeat();
    std::string said() const { return test::readAll(folder_.log); }

private:
    bool click(int x, int y);
    SoftwareFolder folder_;
    Child child_{0};
    unsigned long window_ = 0;
    std::string failure_;
};

// ffplay -nodisp on a file, to SDL's dummy output.
pid_t startFfplay(const std::string& file, const std::string& log);

// True while one of the process's threads is SDL's audio thread: the output is open.
bool audioRunning(pid_t pid);

// Waits until pred() holds or the deadline passes.
bool waitFor(const std::function<bool()>& pred, Clock::duration timeout);

// A process's costs at one moment, from /proc.
struct Costs {
    double cpuSeconds = 0;  // every thread, those ended included
    double uiSeconds = 0;   // the main (UI) thread's time on a core
    double switches = 0;    // voluntary context switches, live threads: how often one went to sleep
    double uiSwitches = 0;  // the main thread's, voluntary and not
    Clock::time_point at;
    static Costs of(pid_t pid);
};

// Shares of one core between two readings, in percent, and switches a second.
struct Shares {
    double process = 0, ui = 0, wakeups = 0, uiSwitches = 0, wall = 0;
    Shares(const Costs& a, const Costs& b);
};

// Resident memory of a process, in KiB: the whole (VmRSS), and its
// anonymous part (heaps, stacks), from smaps_rollup.
struct Resident {
    double totalKiB = 0, anonymousKiB = 0;
    static Resident of(pid_t pid);
};

// Resident KiB by what the mappings hold: "qt", "ffmpeg", "fonts", "own"
// (the program), "other_libraries", "anonymous" (heaps, stacks), "other";
// and the largest mappings by name, for the log.
struct ResidentBreakdown {
    std::map<std::string, double> byKind;
    std::vector<std::pair<std::string, double>> largest;
    static ResidentBreakdown of(pid_t pid, std::size_t keep = 12);
};

}  // namespace vd::bench
