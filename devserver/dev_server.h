// The stand-in for the operator's server: the store, the TCP side and the web
// side together, as the devserver program and the tests run it.
#pragma once

#include "devserver/store/store.h"
#include "devserver/web/update_page.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vd::devserver {

struct DevServerOptions {
    std::filesystem::path dataDir;
    std::filesystem::path packagesDir;  // where the two update packages lie
    // Empty or 0: the settings "server.host", "server.port" and "server.web_port".
    std::string host;
    int tcpPort = 0;
    int webPort = 0;
    ReleaseInfo release;
    // Where the server says what it does; nothing when empty.
    std::function<void(const std::string&)> log;
};

class DevServer {
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the store (generating the content at the first start), then both
    // sides. False with a reason when any of it fails; nothing keeps running then.
    bool start(std::string* error);
    void stop();

    // Pushes the notice "公告", title, content to every connection and records it;
    // how many connections took it, or -1 when the texts could not travel
    // ("|" would split them, or GBK cannot carry them).
    int pushNotice(std::string_view title, std::string_view content);

    const std::string& host() const { return options_.host; }
    int tcpPort() const { return options_.tcpPort; }
    int webPort() const { return options_.webPort; }
    Store& store() { return *store_; }

private:
    struct Sides;

    DevServerOptions options_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Sides> sides_;
    std::mutex lock_;  // start, stop and pushes
};

}  // namespace vd::devserver
