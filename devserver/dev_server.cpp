/*
 * Runs the development server. DevServer::start opens the store, generates content when the store
 * needs it, reads and clamps limits from the settings, then starts the frame side and the web side
 * on one shared ServerContext kept in Sides. stop shuts down the web side and then the frame side.
 * pushNotice records a notice, then broadcasts it as a frame. One mutex serialises start, stop and
 * pushNotice. start returns at once while the sides run, and stop does nothing when they do not.
 * stop keeps store_; only a later start replaces it.
 */
#include "devserver/dev_server.h"

#include "common/settings.h"
#include "devserver/content/seed_content.h"
#include "devserver/protocol/line_text.h"
#include "devserver/protocol/replies.h"
#include "devserver/protocol/server_context.h"
#include "devserver/store/reports.h"
#include "devserver/tcp/frame_server.h"
#include "devserver/web/web_server.h"

#include <algorithm>

namespace vd::devserver {
namespace {

// An account's bound on refused password checks, in bounds of one address: far
// above, so that one stranger's guesses never hold the owner's account.
constexpr long long kAccountBoundPerAddressBound = 100;

// Uploads a killed server left unfinished (their connections are gone).
void removeUnfinishedUploads(const std::filesystem::path& uploads) {
    // One error_code collects every filesystem failure and is never checked. An unreadable folder
    // only skips its uploads and never stops the start.
    std::error_code failed;
    for (const auto& account : std::filesystem::directory_iterator(uploads, failed)) {
        if (!account.is_directory(failed)) continue;
        for (const auto& file : std::filesystem::directory_iterator(account.path(), failed))
            if (file.path().filename().string().rfind(".part-", 0) == 0) std::filesystem::remove(file.path(), failed);
    }
}

}  // namespace

// frames and web are built from context, so context must be declared first in order to be
// constructed first.
struct DevServer::Sides {
    explicit Sides(ServerContext c, const DevServerOptions& o)
        : context(std::move(c)), frames(context), web(WebContent{context, o.packagesDir, o.release}) {}
    ServerContext context;
    FrameServer frames;
    WebServer web;
};

DevServer::DevServer(DevServerOptions options) : options_(std::move(options)) {
    // Only empty or zero fields are filled from the settings, so values given on the command line
    // win.
    if (options_.host.empty()) options_.host = settings::text("server.host");
    if (options_.tcpPort == 0) options_.tcpPort = static_cast<int>(settings::integer("server.port"));
    if (options_.webPort == 0) options_.webPort = static_cast<int>(settings::integer("server.web_port"));
}

DevServer::~DevServer() { stop(); }

bool DevServer::start(std::string* error) {
    std::lock_guard guard(lock_);
    // A second start while running succeeds without changing anything.
    if (sides_) return true;
    auto note = [this](const std::string& line) {
        if (options_.log) options_.log(line);
    };
    store_ = Store::open(options_.dataDir, error);
    if (!store_) return false;
    // This runs before either side listens, so no upload can be in progress.
    removeUnfinishedUploads(store_->uploadsDir());
    if (store_->needsContent()) {
        note("generating the content in " + options_.dataDir.string());
        if (!seedContent(*store_, error)) return false;
    }
    // Each setting is clamped before it is narrowed to int or uint32, so no value overflows the
    // casts. For example, a max_upload_bytes of 0 becomes 1.
    const auto maxUpload = std::clamp<long long>(settings::integer("devserver.max_upload_bytes"), 1, UINT32_MAX);
    const auto maxFrame = std::clamp<long long>(settings::integer("devserver.max_frame_length"), 16, INT32_MAX);
    const auto failedLogins = std::clamp<long long>(settings::integer("devserver.max_failed_logins"), 1, 1'000'000);
    const auto failedWindow =
        std::clamp<long long>(settings::integer("devserver.failed_login_window_seconds"), 1, 7 * 86400);
    const auto webPerPeer = std::clamp<long long>(settings::integer("devserver.max_connections_per_peer"), 1, 10000);
    const auto webIdle = std::clamp<long long>(settings::integer("devserver.web_idle_seconds"), 1, 3600);
    const auto webHead = std::clamp<long long>(settings::integer("devserver.web_head_seconds"), 1, 3600);
    const auto framePerPeer =
        std::clamp<long long>(settings::integer("devserver.max_frame_connections_per_peer"), 1, 10000);
    // Any nonzero refuse_alternative turns signAlternatives off.
    const bool signAlternatives = settings::integer("devserver.refuse_alternative") == 0;
    // The account bound is failedLogins times 100, so 5 gives 500; the largest product, 100000000,
    // fits an int. The window goes to milliseconds, so 600 seconds becomes 600000.
    ServerContext context{
        *store_, WebAddresses(options_.host, options_.webPort, signAlternatives), static_cast<std::uint32_t>(maxUpload),
        std::make_shared<PasswordAttempts>(static_cast<int>(failedLogins),
                                           static_cast<int>(failedLogins * kAccountBoundPerAddressBound),
                                           static_cast<std::uint64_t>(failedWindow) * 1000),
        options_.log};
    // sides_ is set only after both listeners run. On any failure the local sides is destroyed, so
    // nothing is left listening.
    auto sides = std::make_unique<Sides>(std::move(context), options_);
    if (!sides->frames.start(options_.host, options_.tcpPort, static_cast<std::size_t>(maxFrame),
                             static_cast<int>(framePerPeer), error))
        return false;
    const WebLimits webLimits{static_cast<int>(webPerPeer), static_cast<int>(webIdle), static_cast<int>(webHead)};
    // The frame side is already listening, so it is stopped explicitly before sides is dropped.
    if (!sides->web.start(options_.host, options_.webPort, webLimits, error)) {
        sides->frames.stop();
        return false;
    }
    sides_ = std::move(sides);
    note("listening on " + options_.host + ": frames " + std::to_string(options_.tcpPort) + ", web " +
         std::to_string(options_.webPort));
    return true;
}

void DevServer::stop() {
    std::lock_guard guard(lock_);
    if (!sides_) return;
    // Web first, then frames: the reverse of the order in start.
    sides_->web.stop();
    sides_->frames.stop();
    sides_.reset();
}

int DevServer::pushNotice(std::string_view title, std::string_view content) {
    std::lock_guard guard(lock_);
    // Texts that fail isLineText are refused before anything is recorded.
    if (!isLineText(title) || !isLineText(content)) return -1;
    const std::string frame = textFrame("公告|" + std::string(title) + "|" + std::string(content));
    // An empty frame means textFrame could not build one. Without a store, which means start never
    // succeeded, nothing is recorded.
    if (frame.empty() || !store_) return -1;
    reports::recordNotice(*store_, title, content);
    // The notice is recorded even while the sides are stopped, and then 0 connections are
    // reported.
    return sides_ ? sides_->frames.broadcast(frame) : 0;
}

}  // namespace vd::devserver
