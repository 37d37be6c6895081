#include "devserver/tcp/frame_server.h"

#include "net/server/server_table.h"

#include <atomic>
#include <chrono>
#include <vector>

namespace vd::devserver {

struct FrameServer::Connection {
    net::platform::SocketId socket = 0;
    // One receive at a time per connection, but a close may come meanwhile.
    std::mutex lock;
    net::FrameCutter cutter;
    Session session;
    // Read by the maintenance thread without the lock above.
    std::atomic<bool> loggedIn{false};
    std::atomic<std::chrono::steady_clock::rep> lastHeard{std::chrono::steady_clock::now().time_since_epoch().count()};
};

namespace {

// A connection that stays silent this long is closed; clients send a heartbeat every 30 s.
constexpr int kIdleSeconds = 90;
// A connection that never logged in is looked at after this much silence, and
// again as long as it stays silent, so that it can give way when the slots run out.
constexpr int kWatchSeconds = 1;
// Fewer free slots than this: a silent connection that never logged in gives way.
constexpr int kFreeSlots = 4;
constexpr int kWorkers = 4;
constexpr int kSlots = 100;

std::chrono::steady_clock::rep nowCount() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

}  // namespace

FrameServer::~FrameServer() { stop(); }

bool FrameServer::start(const std::string& host, int port, std::size_t maxFrameLength, int maxPerPeer,
                        std::string* error) {
    net::initNetworkingModule();
    maxFrameLength_ = maxFrameLength;
    peers_ = std::make_unique<PeerLimit>(maxPerPeer);
    // stop() returns only once no handler runs, so they may hold on to this object.
    auto onAccept = [this](int slot, net::platform::SocketId socket, int, int) { accepted(slot, socket); };
    auto onClose = [this](int slot, net::platform::SocketId socket, int, int) { closed(slot, socket); };
    auto onReceive = [this](int slot, int, net::platform::SocketId socket, int, int, std::string_view bytes) {
        received(slot, socket, bytes);
    };
    auto onSilence = [this](int slot, net::platform::SocketId socket, int, int) { silent(slot, socket); };
    if (server_.start(onAccept, onClose, onReceive, host, port, kWorkers, kSlots, 0, kIdleSeconds, 0, onSilence) == 0) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    return true;
}

void FrameServer::stop() {
    server_.stop();
    std::lock_guard guard(connectionsLock_);
    connections_.clear();
    if (peers_) peers_->clear();
}

void FrameServer::accepted(int slot, net::platform::SocketId socket) {
    auto c = std::make_shared<Connection>();
    c->socket = socket;
    server_.clientAddress(slot, &c->session.peer, nullptr, nullptr);
    bool entered = false;
    {
        std::lock_guard guard(connectionsLock_);
        auto earlier = connections_.find(slot);
        if (earlier != connections_.end()) {
            // Whatever an earlier connection of the slot left goes now.
            peers_->leave(earlier->second->session.peer);
            connections_.erase(earlier);
        }
        if (peers_->enter(c->session.peer)) {
            connections_[slot] = c;
            entered = true;
        }
    }
    if (entered) {
        server_.setConnectionTimeout(slot, kWatchSeconds);
        return;
    }
    context_.note("connection from " + c->session.peer + " refused: too many from that address");
    server_.disconnect(slot);
}

// The connection has been silent past its time-out; it is closed unless this
// gives it more time.
void FrameServer::silent(int slot, net::platform::SocketId socket) {
    std::shared_ptr<Connection> c;
    bool crowded = false;
    {
        std::lock_guard guard(connectionsLock_);
        auto it = connections_.find(slot);
        if (it == connections_.end() || it->second->socket != socket) return;
        c = it->second;
        crowded = kSlots - static_cast<int>(connections_.size()) < kFreeSlots;
    }
    const auto silence = std::chrono::steady_clock::duration(nowCount() - c->lastHeard.load());
    if (silence >= std::chrono::seconds(kIdleSeconds)) return;
    if (c->loggedIn) {
        server_.setConnectionTimeout(slot, kIdleSeconds);
    } else if (crowded) {
        // The slots run out: one that never logged in goes first, so a newcomer gets in.
        context_.note("connection from " + c->session.peer + " closed: it never logged in, and the slots run out");
    } else {
        server_.touch(slot);
    }
}

void FrameServer::closed(int slot, net::platform::SocketId socket) {
    std::shared_ptr<Connection> gone;
    {
        std::lock_guard guard(connectionsLock_);
        auto it = connections_.find(slot);
        if (it == connections_.end() || it->second->socket != socket) return;
        gone = std::move(it->second);
        connections_.erase(it);
        peers_->leave(gone->session.peer);
    }
    // An unfinished upload goes with the last holder of the connection: a
    // receive still running keeps it until it returns.
}

std::shared_ptr<FrameServer::Connection> FrameServer::connection(int slot, net::platform::SocketId socket) {
    std::lock_guard guard(connectionsLock_);
    auto it = connections_.find(slot);
    if (it == connections_.end() || it->second->socket != socket) return nullptr;
    return it->second;
}

void FrameServer::received(int slot, net::platform::SocketId socket, std::string_view bytes) {
    std::shared_ptr<Connection> c = connection(slot, socket);
    if (!c) return;
    c->lastHeard = nowCount();
    std::lock_guard guard(c->lock);
    Replies replies;
    const bool sound = c->cutter.feed(bytes, maxFrameLength_, [&](net::ReceivedFrame&& frame) {
        handleFrame(context_, c->session, frame, replies);
        // Sent frame by frame, so a long run of requests is answered as it goes.
        for (const std::string& reply : replies.take()) server_.send(slot, socket, reply);
    });
    if (!sound) {
        context_.note("connection from " + c->session.peer + " sent a broken frame; closed");
        server_.disconnect(slot);
    } else if (!c->loggedIn && c->session.accountId != 0) {
        c->loggedIn = true;
        server_.setConnectionTimeout(slot, kIdleSeconds);
    }
}

int FrameServer::broadcast(const std::string& frame) {
    std::vector<std::pair<int, net::platform::SocketId>> targets;
    {
        std::lock_guard guard(connectionsLock_);
        for (const auto& [slot, c] : connections_) targets.emplace_back(slot, c->socket);
    }
    int reached = 0;
    for (const auto& [slot, socket] : targets)
        if (server_.send(slot, socket, frame)) ++reached;
    return reached;
}

int FrameServer::connectionCount() {
    std::lock_guard guard(connectionsLock_);
    return static_cast<int>(connections_.size());
}

}  // namespace vd::devserver
