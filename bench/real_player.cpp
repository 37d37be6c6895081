/*
 * Starts and measures the built player from outside its process. runSupervised forks the benchmark
 * run into its own process group and kills that whole group when the run ends or a signal arrives.
 * SoftwareFolder lays out a copy of the player with its .so modules, a running launcher and a
 * settings file; RealPlayer starts the player there, finds its windows through the single MapWatch
 * connection by owner pid and size, and drives them with xdotool. Costs, Resident and
 * ResidentBreakdown read /proc for one pid at one moment, and Shares turns two Costs readings into
 * rates per wall-clock second.
 */
#include "bench/real_player.h"

#include "common/ini.h"
#include "tests/support/spawn_in.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vd::bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The main window is recognised by this exact size; addLocalFile treats any other size mapped by
// the same pid as the file box.
constexpr int kMainWidth = 978, kMainHeight = 603;  // the player's main window
// Limit for each single wait, such as one window map or the playlist write.
constexpr auto kTimeout = 60s;
// The open button and the first row of the playlist tree, in the main window.
constexpr int kOpenButtonX = 293, kOpenButtonY = 122;
// Offsets inside the main window, since click passes them with mousemove --window.
constexpr int kFirstEntryX = 110, kFirstEntryY = 258;
constexpr int kRepeatButtonX = 44, kRepeatButtonY = 118;

// Global because the signal handlers are capture-less lambdas turned into plain function pointers,
// which can reach only globals; it is set before they are installed.
pid_t benchGroup = 0;

// Reads a whole file; a file that cannot be opened, such as that of an ended thread, gives an
// empty string.
std::string slurp(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value after "name:" in a /proc status-like text; 0 when missing.
double field(const std::string& text, const std::string& name) {
    // The needle starts with a newline so the name matches only at a line start; callers prepend
    // "\n" so the first line can match too. Example: in "\nVmRSS:\t 2048 kB" the offset
    // name.size()+2 skips the newline and colon, and atof skips the tab and stops at " kB", giving
    // 2048.
    const auto at = text.find("\n" + name + ":");
    if (at == std::string::npos) return 0;
    return std::atof(text.c_str() + at + name.size() + 2);
}

std::vector<std::string> threadsOf(pid_t pid) {
    std::vector<std::string> tids;
    std::error_code ignored;
    // An error, such as a process that has ended, leaves the list empty instead of throwing.
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored))
        tids.push_back(e.path().filename().string());
    return tids;
}

}  // namespace

int runSupervised(int argc, char** argv) {
    const pid_t parent = ::getpid();
    const pid_t bench = ::fork();
    if (bench < 0) return 1;
    // The child leads its own group so every program it starts can be killed with one negative
    // pid.
    if (bench == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // PDEATHSIG covers only a parent that dies after prctl; if the parent was already gone,
        // the child was reparented and stops here.
        if (::getppid() != parent) return 1;
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        std::fflush(nullptr);
        // The child returns rather than exiting, so the caller's return path ends it with this
        // code.
        return 0;
    }
    ::setpgid(bench, bench);  // either side may come first
    benchGroup = bench;
    // Each of these signals kills the whole group at once; the supervisor then sees the child's
    // end in waitpid.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, [](int) { ::kill(-benchGroup, SIGKILL); });
    int status = 0;
    // Retried on EINTR, which a handled signal causes.
    while (::waitpid(bench, &status, 0) < 0 && errno == EINTR) {}
    ::kill(-bench, SIGKILL);  // whatever it left running
    // Shell-style status: a child ended by SIGKILL (9) gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

test::DevServerProcess& server() {
    static auto* s = new test::DevServerProcess;  // ended by the exit handler below
    // Static initialisation registers the handler once; the lambda needs no capture because s is a
    // static local.
    static bool registered = [] { return std::atexit([] { delete s; }) == 0; }();
    (void)registered;
    return *s;
}

// Zero and negative pids are refused: kill(0) would signal this process's own group and kill(-1)
// every process it may signal.
void endProcess(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

struct MapWatch::Impl {
    // Null when no display can be opened; open() reports that and the constructor then skips all
    // setup.
    Display* display = XOpenDisplay(nullptr);
    Atom pidAtom = None;
};

MapWatch& MapWatch::instance() {
    static MapWatch watch;
    return watch;
}

MapWatch::MapWatch() : impl_(new Impl) {  // never freed: see above
    if (!impl_->display) return;
    // The default Xlib handler ends the program on an error; ignoring errors lets a query on a
    // window already destroyed simply fail.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a window may be gone when asked about
    // SubstructureNotify on the root delivers MapNotify for each child of the root, that is, every
    // client's top-level windows.
    XSelectInput(impl_->display, DefaultRootWindow(impl_->display), SubstructureNotifyMask);
    impl_->pidAtom = XInternAtom(impl_->display, "_NET_WM_PID", False);
    // Makes the selection take effect on the server now, so every map after instance() returns is
    // queued.
    XSync(impl_->display, False);
}

bool MapWatch::open() const { return impl_->display != nullptr; }

unsigned long MapWatch::waitForWindow(pid_t pid, const std::function<bool(int, int)>& fits,
                                      Clock::time_point deadline) {
    return waitForWindow([pid](pid_t owner) { return owner == pid; }, fits, deadline);
}

unsigned long MapWatch::waitForWindow(const std::function<bool(pid_t)>& owned,
                                      const std::function<bool(int, int)>& fits, Clock::time_point deadline,
                                      Clock::time_point* mappedAt) {
    Display* d = impl_->display;
    auto ownerOf = [&](Window w) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t owner = 0;
        // Xlib returns format-32 property data as an array of long, hence the unsigned long read;
        // a missing or malformed _NET_WM_PID leaves owner 0, which a pid comparison rejects.
        if (XGetWindowProperty(d, w, impl_->pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
                Success &&
            data && count == 1 && format == 32)
            owner = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return owner;
    };
    for (;;) {
        // Queued events are drained in order before the deadline is checked, so a matching queued
        // map is returned even past the deadline.
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != MapNotify || e.xmap.override_redirect) continue;
            // Taken when the event is read, before the round trips below.
            const auto at = Clock::now();
            XWindowAttributes a{};
            // XGetWindowAttributes returns zero for a window already gone, so such a map is passed
            // over.
            if (owned(ownerOf(e.xmap.window)) && XGetWindowAttributes(d, e.xmap.window, &a) &&
                fits(a.width, a.height)) {
                if (mappedAt) *mappedAt = at;
                return e.xmap.window;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return 0;
        // Sleeps on the connection's descriptor until data arrives or the remaining milliseconds
        // pass; the next XPending reads what arrived.
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left.count()));
    }
}

SoftwareFolder::SoftwareFolder(const std::string& playerProgram) {
    fs::create_directories(center);
    // The paths are built from dir in declaration order before this body runs; copy_file throws if
    // its target exists, so this relies on the fresh TempDir.
    fs::copy_file(playerProgram, player);
    // The player loads its modules (media, curl) from beside itself.
    for (const auto& entry : fs::directory_iterator(fs::path(playerProgram).parent_path()))
        if (entry.path().extension() == ".so") fs::copy_file(entry.path(), center / entry.path().filename());
    const std::string launcherCopy = (software / "岚川VEdodor").string();
    fs::copy_file("/bin/sleep", launcherCopy);
    // The launcher copy sleeps 100000 seconds in the software folder; its pid goes into 配置.ini
    // under 系统/sn.
    launcher = test::spawnIn({launcherCopy, "100000"}, software.string(), {}, log);
    ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));
    test::DevServerProcess& s = server();
    // The player gets this file through VEDODOR_SETTINGS; the ports and update pages point at the
    // server() process.
    test::writeAll(settings, "server.host = 127.0.0.1\nserver.port = " + std::to_string(s.tcpPort()) +
                                 "\nserver.web_port = " + std::to_string(s.webPort()) +
                                 "\nupdate.page_url = " + s.webBase() + "/uptxt.html" +
                                 "\nupdate.fallback_page_url = " + s.webBase() + "/uptxt_utf8.html\n");
}

// endProcess skips a launcher pid of 0 or a failed spawn.
SoftwareFolder::~SoftwareFolder() { endProcess(launcher); }

bool xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = test::spawnIn(argv, "/", {}, "/dev/null");
    int status = 0;
    // True only when xdotool ran and exited normally with status 0.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The checks run in order and stop at the first failure, leaving window_ 0 so started() is false
// and failure() says why; the MapWatch is created before the spawn so the player's first map is
// caught.
RealPlayer::RealPlayer(const std::string& playerProgram) : folder_(playerProgram) {
    if (::access("/usr/bin/xdotool", X_OK) != 0) {
        failure_ = "needs /usr/bin/xdotool (scripts/setup installs it)";
        return;
    }
    MapWatch& watch = MapWatch::instance();
    if (!watch.open()) {
        failure_ = "cannot open the X display: run under xvfb-run -a";
        return;
    }
    if (!server().running()) {
        failure_ = "the stand-in server did not start: " + server().error();
        return;
    }
    // Storing the pid in child_ makes Child kill and reap the player when RealPlayer ends.
    child_.pid = test::spawnIn({folder_.player}, folder_.center.string(),
                               {"QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy", "VEDODOR_SETTINGS=" + folder_.settings},
                               folder_.log);
    if (child_.pid <= 0) {
        failure_ = "the player did not start";
        return;
    }
    window_ = watch.waitForWindow(
        child_.pid, [](int w, int h) { return w == kMainWidth && h == kMainHeight; }, Clock::now() + kTimeout);
    if (window_ == 0) failure_ = "the player's main window never came; it said:\n" + said();
}

bool RealPlayer::click(int x, int y) {
    return xdotool(
        {"mousemove", "--window", std::to_string(window_), std::to_string(x), std::to_string(y), "click", "1"});
}

bool RealPlayer::addLocalFile(const std::string& path) {
    const fs::path list = folder_.center / "music.dll";
    std::error_code ignored;
    // A list that does not exist yet gives the default time, so a newly created music.dll counts
    // as changed.
    const auto before = fs::exists(list) ? fs::last_write_time(list, ignored) : fs::file_time_type{};
    if (!click(kOpenButtonX, kOpenButtonY)) {
        failure_ = "xdotool could not click";
        return false;
    }
    const unsigned long box = MapWatch::instance().waitForWindow(
        child_.pid, [](int w, int h) { return w != kMainWidth || h != kMainHeight; }, Clock::now() + kTimeout);
    if (box == 0) {
        failure_ = "the file box never came; it said:\n" + said();
        return false;
    }
    // The file box opens with its name field focused; the path typed there and Enter choose the file.
    const bool typed = xdotool({"windowfocus", "--sync", std::to_string(box)}) &&
                       xdotool({"type", "--delay", "2", path}) && xdotool({"key", "Return"});
    // The playlist is written when the file is in it.
    const bool added = typed && waitFor(
                                    [&] {
                                        std::error_code e;
                                        return fs::exists(list) && fs::last_write_time(list, e) != before;
                                    },
                                    kTimeout);
    if (!added) failure_ = "the file never reached the playlist; it said:\n" + said();
    return added;
}

bool RealPlayer::clickFirstEntry() { return click(kFirstEntryX, kFirstEntryY); }

bool RealPlayer::clickRepeat() { return click(kRepeatButtonX, kRepeatButtonY); }

pid_t startFfplay(const std::string& file, const std::string& log) {
    return test::spawnIn({"/usr/bin/ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet", file}, "/",
                         {"SDL_AUDIODRIVER=dummy"}, log);
}

// SDL names its audio thread with this prefix; comm ends with a newline, hence the prefix test. A
// process that is gone has no threads and gives false.
bool audioRunning(pid_t pid) {
    for (const std::string& tid : threadsOf(pid))
        if (slurp("/proc/" + std::to_string(pid) + "/task/" + tid + "/comm").starts_with("SDLAudio")) return true;
    return false;
}

bool waitFor(const std::function<bool()>& pred, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    // pred runs at least once even with a zero timeout; the deadline is checked only after a
    // failing test, so a false return can come up to 5 ms plus one pred call late.
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

Costs Costs::of(pid_t pid) {
    Costs c;
    const std::string proc = "/proc/" + std::to_string(pid);
    static const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    // utime and stime, fields 14 and 15, after the name, which may hold spaces and brackets
    auto cpuOf = [](const std::string& stat) {
        // The name may itself hold ')', so the last one is used; close + 2 skips ") ".
        const auto close = stat.rfind(')');
        if (close == std::string::npos) return 0.0;
        std::istringstream rest(stat.substr(close + 2));
        std::string skip;
        // The stream starts at field 3; these eleven reads drop fields 3 to 13. Example: utime 250
        // and stime 50 at 100 ticks per second give 3.0 seconds.
        for (int i = 3; i < 14; ++i) rest >> skip;
        double user = 0, system = 0;
        rest >> user >> system;
        return (user + system) / tick;
    };
    c.cpuSeconds = cpuOf(slurp(proc + "/stat"));
    // The UI thread's time on a core, in nanoseconds: finer than the stat's ticks.
    c.uiSeconds = std::atof(slurp(proc + "/task/" + std::to_string(pid) + "/schedstat").c_str()) / 1e9;
    for (const std::string& tid : threadsOf(pid)) {
        const std::string status = "\n" + slurp(proc + "/task/" + tid + "/status");
        c.switches += field(status, "voluntary_ctxt_switches");
        if (tid == std::to_string(pid))
            c.uiSwitches = field(status, "voluntary_ctxt_switches") + field(status, "nonvoluntary_ctxt_switches");
    }
    // Taken after all reads.
    c.at = Clock::now();
    return c;
}

Shares::Shares(const Costs& a, const Costs& b) {
    wall = std::chrono::duration<double>(b.at - a.at).count();
    // Percent of one core: 0.5 s of CPU over 2 s of wall time gives 25; several busy threads can
    // push it past 100.
    process = 100 * (b.cpuSeconds - a.cpuSeconds) / wall;
    ui = 100 * (b.uiSeconds - a.uiSeconds) / wall;
    wakeups = (b.switches - a.switches) / wall;
    uiSwitches = (b.uiSwitches - a.uiSwitches) / wall;
}

Resident Resident::of(pid_t pid) {
    Resident r;
    const std::string proc = "/proc/" + std::to_string(pid);
    r.totalKiB = field("\n" + slurp(proc + "/status"), "VmRSS");
    r.anonymousKiB = field("\n" + slurp(proc + "/smaps_rollup"), "Anonymous");
    return r;
}

ResidentBreakdown ResidentBreakdown::of(pid_t pid, std::size_t keep) {
    ResidentBreakdown b;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, double> byName;
    std::string name, line;
    const std::string self = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
    auto kindOf = [&](const std::string& n) -> std::string {
        const std::string file = fs::path(n).filename().string();
        // Order matters: unnamed, heap and stack mappings come first, "[stack" also covering
        // thread stacks; the program's own path is tested before the .so test; other bracketed
        // names such as [vdso] fall to "other".
        if (n.empty() || n.starts_with("[heap]") || n.starts_with("[stack") || n.starts_with("[anon"))
            return "anonymous";
        if (n == self) return "own";
        if (file.starts_with("libQt6")) return "qt";
        if (file.starts_with("libav") || file.starts_with("libsw") || file.starts_with("libpostproc")) return "ffmpeg";
        if (n.find("/fonts/") != std::string::npos || n.find("fontconfig") != std::string::npos) return "fonts";
        if (file.find(".so") != std::string::npos) return "other_libraries";
        return "other";
    };
    while (std::getline(smaps, line)) {
        // A mapping's header: "start-end perms offset dev inode [name]"; then "Key: value kB" lines.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17 &&
            line.find(':') > line.find(' ')) {
            std::istringstream header(line);
            std::string range, perms, offset, dev, inode;
            header >> range >> perms >> offset >> dev >> inode;
            // The rest after the inode is the name, empty for anonymous mappings; it stays current
            // until the next header, so each Rss line goes to the latest mapping.
            std::getline(header, name);
            name.erase(0, name.find_first_not_of(' '));
            continue;
        }
        if (line.starts_with("Rss:")) {
            const double kib = std::atof(line.c_str() + 4);
            b.byKind[kindOf(name)] += kib;
            // Several mappings of the same file add up under one name.
            byName[name.empty() ? "[anonymous]" : name] += kib;
        }
    }
    b.largest.assign(byName.begin(), byName.end());
    // Sorted by KiB, largest first, then cut to keep entries.
    std::sort(b.largest.begin(), b.largest.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    if (b.largest.size() > keep) b.largest.resize(keep);
    return b;
}

}  // namespace vd::bench
