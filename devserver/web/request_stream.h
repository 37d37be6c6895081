// The accepted socket as the web port reads it: every wait for bytes ends after
// the idle time, and once a request has begun, its head (request line and
// headers) must be whole by a deadline, so a peer that sends a byte now and
// then cannot hold a worker for longer than that.
#pragma once

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace vd::devserver {

class RequestStream : public httplib::Stream {
public:
    // Writes and addresses go through `socketStream`; reads are this stream's own.
    RequestStream(httplib::Stream& socketStream, std::chrono::milliseconds idle, std::chrono::milliseconds head);

    // A request's first byte is here (or buffered): its head must be whole by now + head time.
    void headBegins();
    // Its headers are read: the rest of the exchange has only the idle bound.
    void headEnds() { deadline_.reset(); }
    // Whether the deadline of the head begun last ended a wait.
    bool headTimedOut() const { return timedOut_; }

    bool is_readable() const override;
    bool is_writable() const override { return socket_.is_writable(); }
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override { return socket_.write(ptr, size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { socket_.get_remote_ip_and_port(ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { socket_.get_local_ip_and_port(ip, port); }
    socket_t socket() const override { return socket_.socket(); }

private:
    httplib::Stream& socket_;
    const std::chrono::milliseconds idle_;
    const std::chrono::milliseconds head_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    mutable bool timedOut_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace vd::devserver
