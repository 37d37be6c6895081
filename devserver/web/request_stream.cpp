/*
 * Reads the socket through a 4096-byte buffer. read refills the buffer only when it is empty, and
 * only after is_readable has waited for bytes. That wait lasts the idle time, cut short to
 * whatever is left of the head deadline set between headBegins and headEnds.
 */
#include "devserver/web/request_stream.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vd::devserver {

RequestStream::RequestStream(httplib::Stream& socketStream, std::chrono::milliseconds idle,
                             std::chrono::milliseconds head)
    : socket_(socketStream), idle_(idle), head_(head) {}

void RequestStream::headBegins() {
    deadline_ = std::chrono::steady_clock::now() + head_;
    timedOut_ = false;
}

bool RequestStream::is_readable() const {
    // Buffered bytes are served without waiting, so the deadline only applies when a wait is
    // needed.
    if (begin_ < end_) return true;
    std::chrono::milliseconds wait = idle_;
    if (deadline_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
        // A passed deadline is recorded for headTimedOut and reported as not readable, so read
        // returns -1.
        if (left.count() <= 0) {
            timedOut_ = true;
            return false;
        }
        wait = std::min(wait, left);
    }
    pollfd p{socket(), POLLIN, 0};
    int ready = 0;
    // Retried after a signal; a timeout or error gives false.
    do ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

ssize_t RequestStream::read(char* ptr, size_t size) {
    if (begin_ == end_) {
        if (!is_readable()) return -1;
        const ssize_t n = httplib::detail::read_socket(socket(), buffer_.data(), buffer_.size(), 0);
        // Zero when the peer closes, or a negative error, passes through with the buffer left
        // empty.
        if (n <= 0) return n;
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
    }
    const std::size_t taken = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, taken);
    begin_ += taken;
    return static_cast<ssize_t>(taken);
}

}  // namespace vd::devserver
