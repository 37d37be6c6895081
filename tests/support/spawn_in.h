// Starts a real program of ours in a folder of its own, as its user would,
// with this process's environment and some entries replaced; its output and
// errors go to a log file. The user's session bus is never passed on, so no
// test or benchmark reaches the user's keyring.
//
// Whatever a test starts ends with the test:
// - each program is killed (SIGKILL) when the thread that started it ends, and
//   so when the test process dies; start programs from the test's own thread,
//   which lives as long as the test;
// - in a group of its own (ownGroup), it can be ended together with what it
//   starts in its group;
// - with a run mark, whatever it starts, and whatever that starts in turn (in
//   a session of its own too, as the launcher starts the player), carries the
//   mark in its environment, so that endMarked finds and ends them all.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vd::test {

// One set-up of a descriptor in the child before its program runs, in order:
// `fd` becomes a copy of `from`, or (from < 0) `file` opened for appending.
struct FdAction {
    int fd;
    int from = -1;
    std::string file;
};

struct ChildSpec {
    std::vector<std::string> argv;  // argv[0] is the program's path; no shell, no search
    std::vector<std::string> env;   // its whole environment
    std::string folder;             // its working folder; empty: ours
    std::vector<FdAction> fds;
    bool ownGroup = false;  // it leads a process group of its own
};

// Starts the program (fork and exec) with SIGKILL as its parent-death signal:
// its id, or 0 when it could not be started.
inline pid_t startChild(const ChildSpec& spec) {
    // Everything the child touches is made first: between fork and exec it only
    // makes system calls, as any thread of this process may hold a lock.
    std::vector<std::string> argStrings = spec.argv, envStrings = spec.env;
    std::vector<char*> args, envp;
    for (std::string& a : argStrings) args.push_back(a.data());
    args.push_back(nullptr);
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (args.size() < 2) return 0;

    int report[2];  // the child's errno when it fails before its program runs
    if (::pipe2(report, O_CLOEXEC) != 0) return 0;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return 0;
    }
    if (pid == 0) {
        ::close(report[0]);
        int failed = 0;
        if (spec.ownGroup && ::setpgid(0, 0) != 0) failed = errno;
        if (!failed && ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failed = errno;
        // The test went before the signal was set: nothing is left to end this.
        if (!failed && ::getppid() != parent) ::_exit(127);
        if (!failed && !spec.folder.empty() && ::chdir(spec.folder.c_str()) != 0) failed = errno;
        for (const FdAction& action : spec.fds) {
            if (failed) break;
            int from = action.from;
            if (from < 0 && (from = ::open(action.file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) < 0) {
                failed = errno;
                break;
            }
            if (from != action.fd && ::dup2(from, action.fd) < 0) failed = errno;
            if (action.from < 0 && from != action.fd) ::close(from);
        }
        if (!failed) {
            ::execve(args[0], args.data(), envp.data());
            failed = errno;
        }
        [[maybe_unused]] const ssize_t ignored = ::write(report[1], &failed, sizeof failed);
        ::_exit(127);
    }
    ::close(report[1]);
    int failed = 0;
    ssize_t got;
    do got = ::read(report[0], &failed, sizeof failed);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got > 0) {  // no program runs: the child ended
        ::waitpid(pid, nullptr, 0);
        return 0;
    }
    return pid;
}

// The environment entry that carries the run marks of a program's starts.
inline constexpr const char* kRunMarkName = "VEDODOR_TEST_RUN";

// A mark that no other start of this process has had.
inline std::string newRunMark() {
    static std::atomic<unsigned> made{0};
    return std::to_string(::getpid()) + "." + std::to_string(++made);
}

// The live processes whose environment, as they started, carries `mark`.
// Processes of other users cannot be read and are never among them; a process
// that has ended (a zombie) shows no environment and is not either.
inline std::vector<pid_t> processesMarked(const std::string& mark) {
    std::vector<pid_t> marked;
    const std::string entry = std::string(kRunMarkName) + "=";
    DIR* proc = ::opendir("/proc");
    if (!proc) return marked;
    while (dirent* d = ::readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(d->d_name, &end, 10);
        if (id <= 0 || *end != '\0' || id == ::getpid()) continue;
        std::ifstream in(std::string("/proc/") + d->d_name + "/environ", std::ios::binary);
        const std::string env((std::istreambuf_iterator<char>(in)), {});
        for (std::size_t at = 0; at < env.size();) {
            std::size_t stop = env.find('\0', at);
            if (stop == std::string::npos) stop = env.size();
            if (env.compare(at, entry.size(), entry) == 0) {
                std::istringstream marks(env.substr(at + entry.size(), stop - at - entry.size()));
                for (std::string m; marks >> m;)
                    if (m == mark) marked.push_back(static_cast<pid_t>(id));
            }
            at = stop + 1;
        }
    }
    ::closedir(proc);
    return marked;
}

// Kills every process that carries `mark` until none is left, for at most
// `bound`; false when some are still there.
inline bool endMarked(const std::string& mark, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto limit = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const std::vector<pid_t> left = processesMarked(mark);
        if (left.empty()) return true;
        if (std::chrono::steady_clock::now() >= limit) return false;
        // Never reaped here: a killed child of ours is its starter's to reap.
        for (pid_t id : left) ::kill(id, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The child's id, or 0 when it could not be started. ownGroup: the child leads
// a process group of its own, so that what it starts can be ended with it.
// mark: added to the run marks the child carries (see above); empty: none.
inline pid_t spawnIn(std::vector<std::string> argv, const std::string& folder, const std::vector<std::string>& extra,
                     const std::string& log, bool ownGroup = false, const std::string& mark = {}) {
    ChildSpec spec{.argv = std::move(argv), .folder = folder, .fds = {{1, -1, log}, {2, 1, {}}}, .ownGroup = ownGroup};
    const std::string markEntry = std::string(kRunMarkName) + "=";
    std::string marks = mark;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = name == "DBUS_SESSION_BUS_ADDRESS";
        // A test started by a test: its programs carry the outer run's marks too.
        if (name == kRunMarkName) {
            if (!mark.empty()) marks = entry.substr(markEntry.size()) + " " + mark;
            replaced = !mark.empty();
        }
        for (const std::string& x : extra) replaced |= x.substr(0, x.find('=')) == name;
        if (!replaced) spec.env.push_back(entry);
    }
    spec.env.insert(spec.env.end(), extra.begin(), extra.end());
    if (!mark.empty()) spec.env.push_back(markEntry + marks);
    return startChild(spec);
}

}  // namespace vd::test
