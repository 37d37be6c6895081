// The stand-in server for tests that need a real peer: the devserver program,
// started as a child process on free ports of 127.0.0.1 with a fresh data
// folder (removed afterwards), its own clock and its own networking module.
// It generates the planned content (devserver/content/content_plan.h) at
// start: the accounts below, six catalogue lists, eight albums.
//
// Link vedodor_devserver_fixture; keep one object per suite where the tests
// can share it (SetUpTestSuite), since a stop takes about two seconds.
#pragma once

#include "devserver/content/content_plan.h"

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vd::test {

struct DevServerSetup {
    std::string packagesDir;    // the update packages it serves; empty: none
    std::string playerVersion;  // the versions its update page names; empty: the program's
    std::string launcherVersion;
    // Settings for the server ("key", "value"); token.key is passed on from this process anyway.
    std::vector<std::pair<std::string, std::string>> settings;
};

class DevServerProcess {
public:
    explicit DevServerProcess(DevServerSetup setup = {});
    // Ends the server (SIGTERM, then SIGKILL to its process group after 10 s at
    // most) and removes its data folder. It is killed with the thread that made
    // this object too (see startChild).
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    // False, with error() and log() telling why, when it did not come up.
    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    std::string host() const { return "127.0.0.1"; }
    int tcpPort() const { return tcpPort_; }
    int webPort() const { return webPort_; }
    std::string webBase() const;  // "http://127.0.0.1:<web port>"
    const std::string& dataDir() const { return dataDir_; }

    // Pushes the notice ("公告", title, content) to every client connected now:
    // how many took it, or -1 when it was refused or the server did not answer.
    int pushNotice(const std::string& title, const std::string& content);

    // Stops the server's process where it is (SIGSTOP) and lets it go on: while
    // held, connections are queued and nothing is answered, as on a stalled network.
    void hold();
    void release();

    // The accounts it creates, with their passwords (test data only).
    static std::span<const devserver::plan::Account> accounts() { return devserver::plan::accounts(); }

    // What the server wrote to its log so far.
    std::string log() const;
    // The log once `holds` finds what it looks for in it, or as it is when
    // `bound` has passed.
    std::string logOnce(const std::function<bool(const std::string&)>& holds, std::chrono::milliseconds bound) const;

private:
    bool launch(const DevServerSetup& setup);
    bool readLine(std::string& line, int timeoutMs);

    std::string folder_;  // the temporary folder: data/, the log
    std::string dataDir_;
    std::string error_;
    int pid_ = 0;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;  // read from the child's output, not yet a whole line
    int tcpPort_ = 0;
    int webPort_ = 0;
};

}  // namespace vd::test
