// Plain POSIX reads and writes on a connected socket, for the test ends of a
// connection; nothing here is the module's own code.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>

namespace vd::test {

// Up to n bytes: fewer when the other end closed or nothing came for timeoutMs.
inline std::string readUpTo(int fd, std::size_t n, int timeoutMs) {
    std::string got;
    char buffer[65536];
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) break;
        ssize_t r = ::recv(fd, buffer, std::min(sizeof buffer, n - got.size()), 0);
        if (r <= 0) break;
        got.append(buffer, static_cast<std::size_t>(r));
    }
    return got;
}

inline bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t w = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (w <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

// True once the other end has closed or reset (what comes before is dropped).
inline bool seesEndOf(int fd, int timeoutMs) {
    char buffer[65536];
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) != 1) return false;
        ssize_t r = ::recv(fd, buffer, sizeof buffer, 0);
        if (r == 0) return true;
        if (r < 0) return errno == ECONNRESET;
    }
}

// Nothing arrives, and the connection stays open, for this long.
inline bool staysQuietOn(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 0;
}

}  // namespace vd::test
