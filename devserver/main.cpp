// devserver: the stand-in for the operator's server, for tests and for trying
// the whole system on one machine. Ends on SIGINT or SIGTERM; a line
// "notice <title>|<content>" on standard input pushes a notice.
#include "common/settings.h"
#include "common/text.h"
#include "devserver/dev_server.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace {

using vd::devserver::DevServer;
using vd::devserver::DevServerOptions;

constexpr const char* kUsage =
    "usage: devserver [--data DIR] [--packages DIR] [--host HOST] [--port N] [--web-port N]\n"
    "                 [--player-version V] [--launcher-version V] [--set KEY=VALUE]...\n"
    "  --data       data folder (default: data/ beside the program); created and filled at the first start\n"
    "  --packages   folder of the update packages (default: packages/ beside the program)\n"
    "  --host, --port, --web-port   default to the settings server.host, server.port, server.web_port\n"
    "  --set        overrides one setting after the settings file is read\n";

// The version the programs of this build carry, so that a plain run starts at once.
constexpr const char* kDefaultVersion = VEDODOR_VERSION;

// Stops lines from server threads and the main thread from interleaving on standard error.
std::mutex logLock;

void logLine(const std::string& line) {
    // The stamp is taken before locking, so the lock covers only the write.
    const std::string stamp = vd::devserver::nowText();
    std::lock_guard guard(logLock);
    std::cerr << stamp << " " << line << std::endl;
}

std::filesystem::path programFolder() {
    std::error_code failed;
    // This link names the running executable on Linux. If it cannot be read, the working folder is
    // used instead.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::filesystem::current_path() : self.parent_path();
}

bool parseArguments(int argc, char** argv, DevServerOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returning false makes main print the usage and exit with 2.
        if (arg == "--help" || arg == "-h") return false;
        // Every other option takes a value, so an option in last place is an error.
        if (i + 1 >= argc) {
            std::cerr << "missing value after " << arg << "\n";
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--data") o.dataDir = value;
        else if (arg == "--packages") o.packagesDir = value;
        else if (arg == "--host") o.host = value;
        else if (arg == "--port") o.tcpPort = static_cast<int>(vd::parseInteger(value));
        else if (arg == "--web-port") o.webPort = static_cast<int>(vd::parseInteger(value));
        else if (arg == "--player-version") o.release.playerVersion = value;
        else if (arg == "--launcher-version") o.release.launcherVersion = value;
        else if (arg == "--set") {
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos) {
                std::cerr << "--set wants KEY=VALUE\n";
                return false;
            }
            // An unknown key shows up as a logic_error from settings::set. Key and value are
            // trimmed of blanks first.
            try {
                vd::settings::set(vd::trimBlanks(value.substr(0, eq)),
                                  std::string(vd::trimBlanks(value.substr(eq + 1))));
            } catch (const std::logic_error&) {
                std::cerr << "unknown setting in --set " << value << "\n";
                return false;
            }
        } else {
            std::cerr << "unknown argument " << arg << "\n";
            return false;
        }
    }
    return true;
}

// Commands typed (or piped) while the server runs; a closed input just ends this.
void readCommands(DevServer& server) {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("notice ", 0) == 0) {
            // 7 is the length of "notice ". Only the first bar splits the rest: "notice A|B|C"
            // gives title A and content B|C, which then reaches pushNotice.
            const std::string rest = line.substr(7);
            const std::size_t bar = rest.find('|');
            if (bar == std::string::npos) {
                std::cout << "notice refused: write notice <title>|<content>" << std::endl;
                continue;
            }
            const int reached = server.pushNotice(rest.substr(0, bar), rest.substr(bar + 1));
            // A negative count means pushNotice refused the texts; zero or more is the number of
            // connections reached.
            if (reached < 0) std::cout << "notice refused" << std::endl;
            else std::cout << "notice sent to " << reached << std::endl;
        } else if (!vd::trimBlanks(line).empty()) {
            std::cout << "unknown command (known: notice <title>|<content>)" << std::endl;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Problems in the settings file are logged, and the start still goes ahead.
    for (const std::string& problem : vd::settings::load(vd::settings::filePath())) logLine(problem);
    DevServerOptions options;
    // Both programs default to this build's version, with a fixed release note. Only the two
    // versions can be changed on the command line.
    options.release = {kDefaultVersion, kDefaultVersion, "岚川VEdodor 新版本：更稳定的播放与下载。"};
    if (!parseArguments(argc, argv, options)) {
        std::cerr << kUsage;
        return 2;
    }
    // Defaults are applied after parsing, so --data and --packages win.
    if (options.dataDir.empty()) options.dataDir = programFolder() / "data";
    if (options.packagesDir.empty()) options.packagesDir = programFolder() / "packages";
    options.log = logLine;

    // Every thread started from here on leaves the two signals to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread starts, because new threads inherit the mask. Otherwise a server
    // thread could receive SIGINT and end the process before sigwait sees it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, writing to a peer that has closed fails with an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    DevServer server(options);
    std::string error;
    if (!server.start(&error)) {
        logLine("devserver cannot start: " + error);
        return 1;
    }
    // Printed only after both sides listen. It shows the ports actually in use, including those
    // taken from the settings.
    std::cout << "ready tcp=" << server.tcpPort() << " web=" << server.webPort() << std::endl;
    // Detached, because it blocks in getline and cannot be told to stop.
    std::thread(readCommands, std::ref(server)).detach();

    int received = 0;
    // Returns on SIGINT or SIGTERM; which of the two arrived is not examined.
    sigwait(&stopSignals, &received);
    logLine("stopping");
    server.stop();
    // The command reader may still wait for input: leave without joining it.
    std::cout.flush();
    // _exit runs no static destructors and flushes no buffers, hence the explicit flush of
    // standard output just before.
    _exit(0);
}
