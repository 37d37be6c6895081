// A listening socket on 127.0.0.1 at a port the system picks, for the tests'
// small servers: each client is served on a thread of its own, and the socket is
// shut and closed once served.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

namespace vd::test {

// A listening socket bound to 127.0.0.1; `port` gets the port it was given.
inline int listenOnLoopback(int backlog, int* port) {
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, backlog);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    return listener;
}

// A port on 127.0.0.1 that nothing listens on just now.
inline int freeLoopbackPort() {
    int port = 0;
    ::close(listenOnLoopback(1, &port));
    return port;
}

// A listener on 127.0.0.1 that never accepts and whose queue is full, as a
// server that does not answer: a connect to its port waits until the connecting
// side gives up.
class UnansweringListener {
public:
    UnansweringListener() : listener_(listenOnLoopback(0, &port_)) {
        // A queue of none takes one connection; the handshakes after it are dropped.
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        for (int i = 0; i < 1000 && queued() == 0; ++i) ::usleep(1000);
    }
    ~UnansweringListener() {
        ::close(filler_);
        ::close(listener_);
    }
    UnansweringListener(const UnansweringListener&) = delete;
    UnansweringListener& operator=(const UnansweringListener&) = delete;

    int port() const { return port_; }
    // True once the queue is full, so that a connect gets no answer.
    bool full() const { return queued() > 0; }

private:
    // Connections waiting in the queue (what the system tells of a listener).
    unsigned queued() const {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (::getsockopt(listener_, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return 0;
        return info.tcpi_unacked;
    }

    int port_ = 0;
    int listener_ = -1;
    int filler_ = -1;
};

// False once the peer has gone.
inline bool sendAll(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

class LoopbackListener {
public:
    // `serve` runs on the client's own thread; it must return once the owner
    // has told it to stop, before stop() is called.
    explicit LoopbackListener(std::function<void(int client)> serve, int backlog = 64)
        : serve_(std::move(serve)), listener_(listenOnLoopback(backlog, &port_)) {
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackListener() { stop(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return port_; }

    // Takes no more clients and waits for those being served.
    void stop() {
        if (stopping_.exchange(true)) return;
        acceptor_.join();
        for (auto& t : connections_) t.join();
        ::close(listener_);
    }

private:
    void acceptLoop() {
        while (!stopping_.load()) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            connections_.emplace_back([this, client] {
                serve_(client);
                ::shutdown(client, SHUT_RDWR);
                ::close(client);
            });
        }
    }

    std::function<void(int)> serve_;
    int port_ = 0;
    int listener_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;  // the acceptor's alone until it has been joined
};

}  // namespace vd::test
