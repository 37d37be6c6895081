// A client of a test server on 127.0.0.1, written with plain POSIX calls.
#pragma once

#include "tests/net/socket_io.h"
#include "tests/support/loopback_listener.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace vd::test {

class LoopbackClient {
public:
    // Connects at once (the system's backlog takes it even before the server
    // accepts). localPort 0: any.
    explicit LoopbackClient(int port, int localPort = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding before connect fixes the local port; SO_REUSEADDR lets the bind take a port that
        // an earlier connection still holds in TIME_WAIT.
        if (localPort) {
            int on = 1;
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            at.sin_port = htons(static_cast<std::uint16_t>(localPort));
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
                close();
                return;
            }
        }
        // The same address struct is reused: it already holds the loopback address, so only the
        // port changes from the local one to the server's.
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) close();
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // With no socket, getsockname fails and leaves the zeroed struct untouched, so the result is
    // 0.
    int localPort() const {
        sockaddr_in at{};
        socklen_t size = sizeof at;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size);
        return ntohs(at.sin_port);
    }

    bool write(std::string_view bytes) { return fd_ >= 0 && writeAll(fd_, bytes); }
    std::string read(std::size_t n, int timeoutMs = 10000) { return readUpTo(fd_, n, timeoutMs); }
    bool seesEnd(int timeoutMs = 10000) { return seesEndOf(fd_, timeoutMs); }
    bool staysQuiet(int ms) { return staysQuietOn(fd_, ms); }

    // Setting fd_ to -1 makes a second close, and the destructor after it, do nothing.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Ends the connection with a reset instead of an orderly close.
    void reset() {
        // Linger on with a zero timeout makes close drop any unsent data and send a reset.
        linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close();
    }

private:
    int fd_ = -1;
};

}  // namespace vd::test
