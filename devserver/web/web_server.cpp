/*
 * Routes the web port on an HttpServer. The clock and update pages are sent as GBK text, and song,
 * picture and package files go through sendFile after a name check for each. Songs also need a
 * current stream token. start applies the limits, binds the port and runs the accept loop on its
 * own thread; stop halts it and joins that thread, and the destructor calls stop. WebContent holds
 * the ServerContext by reference, so the context must outlive the server and its threads.
 */
#include "devserver/web/web_server.h"

#include "common/gbk.h"
#include "common/hooks.h"
#include "common/settings.h"
#include "devserver/protocol/file_names.h"
#include "devserver/store/catalogue.h"
#include "devserver/store/store.h"
#include "devserver/web/file_response.h"
#include "devserver/web/http_server.h"
#include "devserver/web/stream_token.h"

#include <httplib.h>

#include <regex>

namespace vd::devserver {
namespace {

void sendGbk(httplib::Response& response, const std::string& utf8, const char* type) {
    // Text that GBK cannot encode is sent as an empty body with the same type.
    response.set_content(gbk::fromUtf8(utf8).value_or(std::string()), type);
}

// A song's path is "<id><extension>", followed as it stands by "&" and the token.
struct SongPath {
    long long id = 0;
    std::string extension;
    std::string token;
};

std::optional<SongPath> parseSongPath(const std::string& rest) {
    // The id has no leading zero and at most 18 digits, so stoll cannot overflow. The token group
    // is empty when there is no "&".
    static const std::regex form(R"(([1-9][0-9]{0,17})(\.[A-Za-z0-9]{1,8})(?:&(.*))?)");
    std::smatch m;
    if (!std::regex_match(rest, m, form)) return std::nullopt;
    return SongPath{std::stoll(m[1]), m[2], m[3]};
}

}  // namespace

WebServer::WebServer(WebContent content) : content_(std::move(content)), http_(std::make_unique<HttpServer>()) {
    addRoutes();
}

WebServer::~WebServer() { stop(); }

void WebServer::addRoutes() {
    const ServerContext& c = content_.context;
    auto clock = [](const httplib::Request&, httplib::Response& res) {
        sendGbk(res, nowText(), "text/plain; charset=GBK");
    };
    http_->Get("/", clock);
    http_->Get("/time/", clock);

    http_->Get("/uptxt.html", [this, &c](const httplib::Request&, httplib::Response& res) {
        sendGbk(res, updatePageText(content_.release, c.web), "text/html; charset=GBK");
    });
    // The same page in UTF-8: the launcher's fallback page.
    http_->Get("/uptxt_utf8.html", [this, &c](const httplib::Request&, httplib::Response& res) {
        res.set_content(updatePageText(content_.release, c.web), "text/html; charset=UTF-8");
    });

    http_->Get(R"(/songs/(.+))", [&c](const httplib::Request& req, httplib::Response& res) {
        std::optional<SongPath> path = parseSongPath(req.matches[1]);
        std::optional<SongRow> song = path ? catalogue::song(c.store, path->id) : std::nullopt;
        // An unknown id and a wrong extension both answer 404 before the token is looked at, so
        // tokens are only checked for songs that exist.
        if (!song || song->extension != path->extension) {
            res.status = 404;
            return;
        }
        // The key setting and the local time are read again on each request.
        if (!isCurrentToken(path->token, settings::text("token.key"), hooks::localNow())) {
            res.status = 403;
            return;
        }
        const std::filesystem::path file = c.store.fileOf(song->file);
        // A stored name that leads out of the data folder answers 404 rather than 403.
        if (!staysInside(c.store.dataDir(), file)) {
            res.status = 404;
            return;
        }
        sendFile(req, res, file, contentTypeOf(file));
    });

    http_->Get(R"(/pictures/([^/]+))", [&c](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        const std::filesystem::path file = c.store.picturesDir() / name;
        const std::size_t dot = name.rfind('.');
        // A name that isPlainFileName refuses, a name with no dot, or an extension that
        // pictureExtension refuses all answer 404.
        if (!isPlainFileName(name) || dot == std::string::npos || !pictureExtension(name.substr(dot + 1)) ||
            !staysInside(c.store.picturesDir(), file)) {
            res.status = 404;
            return;
        }
        sendFile(req, res, file, contentTypeOf(file));
    });

    http_->Get(R"(/packages/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        // Only the two known package names are served; any other name answers 404.
        if (name != kPlayerPackage && name != kLauncherPackage) {
            res.status = 404;
            return;
        }
        const std::filesystem::path file = content_.packagesDir / name;
        sendFile(req, res, file, "application/zip");
    });
}

bool WebServer::start(const std::string& host, int port, WebLimits limits, std::string* error) {
    // Called before binding, as HttpServer::limit requires; refusals go to the context's log.
    http_->limit(limits, content_.context.log);
    if (!http_->bind_to_port(host, port)) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port) + " (web)";
        return false;
    }
    // run blocks until halt, so it gets its own thread.
    listener_ = std::thread([this] { http_->run(); });
    return true;
}

void WebServer::stop() {
    // If the server was never started or is already stopped, there is nothing to do, so stop may
    // run again from the destructor.
    if (!listener_.joinable()) return;
    http_->halt();
    listener_.join();
}

}  // namespace vd::devserver
