// The web port: the clock page, the update page, song files behind the stream
// token, pictures and the update packages.
#pragma once

#include "devserver/protocol/server_context.h"
#include "devserver/web/update_page.h"
#include "devserver/web/web_limits.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace vd::devserver {

class HttpServer;

struct WebContent {
    const ServerContext& context;
    std::filesystem::path packagesDir;
    ReleaseInfo release;
};

class WebServer {
public:
    explicit WebServer(WebContent content);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool start(const std::string& host, int port, WebLimits limits, std::string* error);
    void stop();

private:
    void addRoutes();

    WebContent content_;
    std::unique_ptr<HttpServer> http_;
    std::thread listener_;
};

}  // namespace vd::devserver
