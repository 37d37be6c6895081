// The far end of a test connection: a listening socket on 127.0.0.1 written with
// plain POSIX calls, so the client is checked against something that is not the
// module's own code.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/net/socket_io.h"
#include "tests/support/loopback_listener.h"

namespace vd::test {

class LoopbackPeer {
public:
    LoopbackPeer() : listener_(listenOnLoopback(64, &port_)) {}
    ~LoopbackPeer() {
        closeClient();
        ::close(listener_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }

    // Takes the next client; false when none came in time.
    bool accept(int timeoutMs = 10000) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) return false;
        closeClient();
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return client_ >= 0;
    }

    // Up to n bytes: fewer when the client closed or nothing came for timeoutMs.
    std::string read(std::size_t n, int timeoutMs = 10000) { return readUpTo(client_, n, timeoutMs); }

    // True once the client has closed (everything before it is read and dropped).
    bool seesEnd(int timeoutMs = 10000) { return seesEndOf(client_, timeoutMs); }

    // Nothing arrives and the connection stays open for this long.
    bool staysQuiet(int ms) { return staysQuietOn(client_, ms); }

    bool write(std::string_view bytes) { return writeAll(client_, bytes); }

    void closeClient() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }

    // Ends the connection with a reset instead of an orderly close.
    void resetClient() {
        linger hard{1, 0};
        ::setsockopt(client_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        closeClient();
    }

private:
    int port_ = 0;  // before listener_, which sets it
    int listener_ = -1;
    int client_ = -1;
};

// A frame as the peer sees it on the wire, read by its own small parser.
struct WireFrame {
    int kind = -1;  // -1: the stream ended first
    std::string payload;
};

inline std::uint32_t wireU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline WireFrame readWireFrame(LoopbackPeer& peer, int timeoutMs = 10000) {
    std::string header = peer.read(10, timeoutMs);
    if (header.size() != 10 || header.compare(0, 5, std::string("QVTN\0", 5)) != 0) return {};
    std::uint32_t length = wireU32(header.data() + 6);
    WireFrame frame{static_cast<unsigned char>(header[5]), peer.read(length, timeoutMs)};
    if (frame.payload.size() != length) frame.kind = -1;
    return frame;
}

inline std::string wireFrame(int kind, std::string_view payload) {
    std::string f("QVTN\0", 5);
    f.push_back(static_cast<char>(kind));
    std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    f.append(payload);
    return f;
}

inline std::string wireFields(std::initializer_list<std::string_view> elements) {
    auto u32 = [](std::uint32_t n) {
        std::string b;
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        return b;
    };
    std::string p = u32(static_cast<std::uint32_t>(elements.size()));
    for (std::string_view e : elements) p += u32(static_cast<std::uint32_t>(e.size())) + std::string(e);
    return p;
}

}  // namespace vd::test
