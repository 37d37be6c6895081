/*
 * Runs the devserver program as a child process for tests. The child gets free loopback ports, a
 * fresh temporary folder, and an environment whose settings path points to a file that is never
 * created. Its stdin and stdout are pipes, and its stderr goes to a log file. The child must
 * announce itself with a "ready " line, and a failed start is retried up to three times with new
 * ports. Commands are written to stdin, and their one-line answers are read through a buffer of
 * partial output. The destructor terminates the child, kills its process group and removes the
 * folder.
 */
#include "tests/support/devserver_fixture.h"

#include "common/settings.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/spawn_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

// The process's environment, copied and filtered before the child starts.
extern char** environ;

namespace vd::test {
namespace {

// Sanitizer builds generate the content slowly.
constexpr int kStartTimeoutMs = 120000;
// Limit on the answer to one command on the child's stdin.
constexpr int kAnswerTimeoutMs = 20000;

// A random number names the folder, so concurrent runs get different folders.
std::string freshFolder() {
    std::random_device random;
    auto path = std::filesystem::temp_directory_path() / ("vedodor-devserver-" + std::to_string(random()));
    std::filesystem::create_directories(path);
    return path.string();
}

// Whether it has ended within the time; it is left unreaped, so that its
// process group cannot be taken by another while it is ended.
bool waitForExit(int pid, int timeoutMs) {
    // WNOWAIT leaves the child unreaped, for the destructor's waitpid; it polls every 20 ms.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

// The folder and data path are fixed once; each retry keeps them and picks new ports.
DevServerProcess::DevServerProcess(DevServerSetup setup) : folder_(freshFolder()) {
    ::signal(SIGPIPE, SIG_IGN);  // a server that died must not end the test through its input pipe
    dataDir_ = folder_ + "/data";
    // A port found free may be taken before the server binds it: try again with others.
    for (int attempt = 0; attempt < 3 && !running(); ++attempt) launch(setup);
}

DevServerProcess::~DevServerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT);  // a held server takes the signal only once it goes on
        // After up to 10 s the whole group is killed anyway and the child reaped.
        waitForExit(pid_, 10000);
        // Its group too: nothing it may have started stays.
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // These descriptors may remain from a failed launch as well as a running one.
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
    std::error_code ignored;
    // The error_code form stops a failing removal from throwing out of the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

bool DevServerProcess::launch(const DevServerSetup& setup) {
    // Ports are picked anew on every attempt.
    tcpPort_ = freeLoopbackPort();
    webPort_ = freeLoopbackPort();
    std::vector<std::string> args{VEDODOR_DEVSERVER_PROGRAM,
                                  "--data",
                                  dataDir_,
                                  "--host",
                                  "127.0.0.1",
                                  "--port",
                                  std::to_string(tcpPort_),
                                  "--web-port",
                                  std::to_string(webPort_)};
    if (!setup.packagesDir.empty()) args.insert(args.end(), {"--packages", setup.packagesDir});
    if (!setup.playerVersion.empty()) args.insert(args.end(), {"--player-version", setup.playerVersion});
    if (!setup.launcherVersion.empty()) args.insert(args.end(), {"--launcher-version", setup.launcherVersion});
    // token.key comes from this process's settings and precedes setup.settings, so a setup entry
    // for the same key follows it on the command line.
    args.insert(args.end(), {"--set", "token.key=" + settings::text("token.key")});
    for (const auto& [key, value] : setup.settings) args.insert(args.end(), {"--set", key + "=" + value});

    // No settings file of this machine: only the defaults and what is passed.
    std::vector<std::string> env;
    // Drops any inherited VEDODOR_SETTINGS; 17 is the length of that prefix.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VEDODOR_SETTINGS=", 17) != 0) env.emplace_back(*e);
    env.push_back("VEDODOR_SETTINGS=" + folder_ + "/no-settings.conf");

    int in[2];
    int out[2];
    // in feeds the child's stdin and out carries its stdout; close-on-exec keeps these copies out
    // of unrelated children.
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    // In a group of its own, killed with the thread that starts it (see startChild).
    const pid_t pid = startChild({.argv = args,
                                  .env = env,
                                  .fds = {{0, in[0], {}}, {1, out[1], {}}, {2, -1, folder_ + "/devserver.log"}},
                                  .ownGroup = true});
    ::close(in[0]);
    ::close(out[1]);
    // The child's pipe ends are already closed in this process, so a child that exits makes
    // readLine see end of file.
    if (pid <= 0) {
        ::close(in[1]);
        ::close(out[0]);
        error_ = std::string("cannot start ") + VEDODOR_DEVSERVER_PROGRAM;
        return false;
    }
    // Descriptors left by an earlier failed attempt are closed before being replaced.
    if (toChild_ >= 0) ::close(toChild_);
    if (fromChild_ >= 0) ::close(fromChild_);
    toChild_ = in[1];
    fromChild_ = out[0];
    // Leftover output of an earlier attempt must not be read as this server's lines.
    pending_.clear();
    pid_ = pid;

    std::string line;
    // The first line decides: anything but "ready …" records the log in error_ and kills the
    // group. pid_ then returns to 0, so running() is false and the constructor tries again.
    if (readLine(line, kStartTimeoutMs) && line.rfind("ready ", 0) == 0) return true;
    error_ = "the devserver did not come up; its log:\n" + log();
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
    return false;
}

// A whole line already buffered is returned first. Otherwise it polls for the time left and
// appends what it reads. It returns false on time-out, poll failure or end of file, and a partial
// line stays in pending_.
bool DevServerProcess::readLine(std::string& line, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fromChild_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
        char buffer[4096];
        ssize_t n = ::read(fromChild_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string DevServerProcess::webBase() const { return "http://127.0.0.1:" + std::to_string(webPort_); }

// The protocol is one line "notice title|content", answered by "notice sent to N"; 15 is the
// prefix length, so "notice sent to 3" returns 3.
int DevServerProcess::pushNotice(const std::string& title, const std::string& content) {
    if (!running()) return -1;
    const std::string command = "notice " + title + "|" + content + "\n";
    // A short write counts as refused.
    if (::write(toChild_, command.data(), command.size()) != static_cast<ssize_t>(command.size())) return -1;
    std::string line;
    if (!readLine(line, kAnswerTimeoutMs) || line.rfind("notice sent to ", 0) != 0) return -1;
    return std::stoi(line.substr(15));
}

// A stopped server answers nothing until release(); the destructor also sends SIGCONT for this
// case.
void DevServerProcess::hold() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void DevServerProcess::release() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

// An absent log reads as empty.
std::string DevServerProcess::log() const {
    std::ifstream in(folder_ + "/devserver.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Rereads the log every 20 ms; after the bound it returns the last text even if holds rejected it.
std::string DevServerProcess::logOnce(const std::function<bool(const std::string&)>& holds,
                                      std::chrono::milliseconds bound) const {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (std::string text = log();; text = log()) {
        if (holds(text) || std::chrono::steady_clock::now() >= until) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace vd::test
