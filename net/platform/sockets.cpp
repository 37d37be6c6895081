/*
 * Implements the socket half of the completion port layer. Ids map through socketTable to shared
 * SocketState records. Each post first tries the nonblocking descriptor at once and pushes a
 * completion to the associated port if the operation finishes; otherwise it parks the Overlapped
 * record on the state, which holds one receive and a FIFO of sends. When epoll reports readiness,
 * serviceSocket runs the parked work under the socket's lock, and rearm asks for EPOLLOUT only
 * while sends wait. closeSocket removes the id first, then ends any accept waiting to fill the
 * socket, and completes each parked operation with kOperationAborted before closing the
 * descriptor.
 */
#include "net/platform/sockets.h"

#include "net/platform/io_errors.h"
#include "net/platform/port_internals.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vd::net::platform {
namespace detail {

namespace {

// Writes what the socket takes now. kSuccess once the whole send is out.
int writeSome(int fd, Overlapped& op) {
    // op.done carries progress from one call to the next, so a send resumed after a writable edge
    // continues where the last write stopped.
    while (op.done < op.length) {
        ssize_t n = ::send(fd, op.data + op.done, op.length - op.done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            op.done += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return io_error::kIoPending;
        // A send that returns 0 with bytes still left sets no errno, so that case is reported as
        // EPIPE.
        return io_error::fromErrno(n < 0 ? errno : EPIPE);
    }
    return io_error::kSuccess;
}

// kSuccess with the byte count (0: the peer closed), kIoPending, or an error.
int readSome(int fd, Overlapped& op, std::uint32_t& bytes) {
    for (;;) {
        // Reads once into the start of the buffer; whatever arrived completes the receive, even
        // when it is less than length.
        ssize_t n = ::recv(fd, op.data, op.length, MSG_DONTWAIT);
        if (n >= 0) {
            bytes = static_cast<std::uint32_t>(n);
            return io_error::kSuccess;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return io_error::kIoPending;
        return io_error::fromErrno(errno);
    }
}

// Copies length bytes starting at offset `from` in the parts laid end to end. For example, with
// parts of 3 and 5 bytes, from 4 and length 2, the first part is skipped (from becomes 1) and
// bytes 1 and 2 of the second part are copied.
void copyParts(std::span<const SendPart> parts, std::size_t from, std::size_t length, char* to) {
    for (const SendPart& part : parts) {
        if (length == 0) return;
        if (from >= part.length) {
            from -= part.length;
            continue;
        }
        std::size_t take = std::min(part.length - from, length);
        std::memcpy(to, part.data + from, take);
        to += take;
        length -= take;
        from = 0;
    }
}

// Writes the parts from byte `sent` on, in as few calls as the socket allows.
// kSuccess once all is out, kIoPending when the socket is full, or an error;
// `sent` counts what went.
int writeParts(int fd, std::span<const SendPart> parts, std::size_t total, std::size_t& sent) {
    constexpr std::size_t kMostParts = 8;
    // A small send goes as one buffer: gathering costs the kernel more than the copy here.
    constexpr std::size_t kGatherBelow = 2048;
    // A total of 2048 bytes or fewer goes through this stack buffer as a single part; the
    // recursive call then has parts.size() of 1 and takes the loop below instead.
    if (total <= kGatherBelow && parts.size() > 1) {
        char joined[kGatherBelow];
        copyParts(parts, 0, total, joined);
        const SendPart one{joined, total};
        return writeParts(fd, {&one, 1}, total, sent);
    }
    while (sent < total) {
        iovec iov[kMostParts];
        std::size_t count = 0;
        // The iovec list is rebuilt from `sent` on each pass: skip steps over whole parts already
        // sent, the first unsent part starts at its remaining offset, and at most kMostParts
        // entries go in one call.
        std::size_t skip = sent;
        for (const SendPart& part : parts) {
            if (skip >= part.length) {
                skip -= part.length;
                continue;
            }
            if (count == kMostParts) break;
            iov[count].iov_base = const_cast<char*>(part.data + skip);
            iov[count].iov_len = part.length - skip;
            skip = 0;
            ++count;
        }
        ssize_t n = 0;
        if (count == 1) {
            n = ::send(fd, iov[0].iov_base, iov[0].iov_len, MSG_NOSIGNAL | MSG_DONTWAIT);
        } else {
            msghdr message{};
            message.msg_iov = iov;
            message.msg_iovlen = count;
            n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            std::size_t offered = 0;
            for (std::size_t i = 0; i < count; ++i) offered += iov[i].iov_len;
            // A short write is taken to mean the socket is full, so the loop ends here rather than
            // making another call that would find no room.
            if (static_cast<std::size_t>(n) < offered) return sent < total ? io_error::kIoPending : io_error::kSuccess;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return io_error::kIoPending;
        return io_error::fromErrno(n < 0 ? errno : EPIPE);
    }
    return io_error::kSuccess;
}

// The tag is read from the record at the moment the completion is built, so the completion keeps
// the posted tag even if the record is reused before anyone takes the completion.
Completion completionOf(const SocketState& s, Overlapped* op, int error, std::uint32_t bytes) {
    return Completion{error == io_error::kSuccess, error, bytes, s.key, op, op->tag};
}

// Readies the record for a new operation; the caller's tag stays.
void startOperation(Overlapped& op, char* data, std::uint32_t length) {
    op.data = data;
    op.length = length;
    op.done = 0;
}

// Watches for writability only while sends wait, so an idle socket's
// acknowledgements do not wake anyone.
void rearm(SocketState& s) {
    const bool wantWrites = !s.sends.empty();
    // Nothing changes when the wanted state already holds, and a closed or unassociated socket has
    // no registration to modify.
    if (wantWrites == s.watchingWrites || !s.port || s.closed) return;
    epoll_event ev{};
    ev.events = kSocketEvents | (wantWrites ? EPOLLOUT : 0u);
    ev.data.u64 = s.id;
    // watchingWrites changes only when epoll_ctl succeeds, so a failed modify is attempted again
    // at the next rearm.
    if (::epoll_ctl(s.port->epollFd, EPOLL_CTL_MOD, s.fd, &ev) == 0) s.watchingWrites = wantWrites;
}

// Sends are completed front to back; a send that is only partly written stays at the front with
// its done count, so its remaining bytes go out before any later send.
void flushSends(SocketState& s) {
    while (!s.sends.empty()) {
        Overlapped* op = s.sends.front();
        int result = writeSome(s.fd, *op);
        if (result == io_error::kIoPending) return;
        s.sends.pop_front();
        // A finished send reports its full length; a failed one reports 0 bytes.
        s.port->push(completionOf(s, op, result, result == io_error::kSuccess ? op->length : 0));
        if (result != io_error::kSuccess) {
            // The stream is broken: nothing queued behind may go out.
            for (Overlapped* later : s.sends) s.port->push(completionOf(s, later, result, 0));
            s.sends.clear();
        }
    }
}

}  // namespace

// A socket made for an accept and never filled has fd -1, and closeSocket sets fd to -1 after
// closing it, so this closes only a descriptor that nothing else closed.
SocketState::~SocketState() {
    if (fd >= 0) ::close(fd);
}

HandleTable<SocketState>& socketTable() {
    // A function-local static is initialised exactly once, even when the first calls race.
    static auto* table = new HandleTable<SocketState>;
    return *table;
}

void serviceSocket(SocketState& s, std::uint32_t events) {
    std::lock_guard guard(s.lock);
    // Events that arrive after closeSocket find closed set, and they are dropped.
    if (s.closed || !s.port) return;
    if (s.listening) {
        // A listener serves only accepts; receives and sends on it are refused when they are
        // posted.
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) serviceAccepts(s);
        return;
    }
    // Hang-up and error events also run a waiting receive, so it completes with 0 bytes or the
    // error instead of waiting for data that will never come.
    if (s.receive && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
        std::uint32_t bytes = 0;
        int result = readSome(s.fd, *s.receive, bytes);
        if (result != io_error::kIoPending) {
            Overlapped* op = s.receive;
            s.receive = nullptr;
            s.port->push(completionOf(s, op, result, bytes));
        }
    }
    if (!s.sends.empty() && (events & (EPOLLOUT | EPOLLHUP | EPOLLERR))) flushSends(s);
    // Runs after every service, so EPOLLOUT is dropped once the send queue drains and stays on
    // while sends remain.
    rearm(s);
}

}  // namespace detail

using detail::SocketState;
using detail::socketTable;

SocketId createTcpSocket(int* error) {
    auto fail = [&](int e) {
        if (error) *error = e;
        return SocketId{0};
    };
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return fail(io_error::fromErrno(errno));
    std::shared_ptr<SocketState> s;
    try {
        s = std::make_shared<SocketState>();
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return fail(io_error::kNotEnoughMemory);
    }
    s->fd = fd;
    // The lock is held while the id is published and s->id is set, so a thread that finds the new
    // id in the table waits until id is filled in.
    std::lock_guard guard(s->lock);
    SocketId id = socketTable().add(s);
    // On this return s is released, and the SocketState destructor closes fd.
    if (!id) return fail(io_error::kGeneralFailure);
    s->id = id;
    if (error) *error = io_error::kSuccess;
    return id;
}

int connectSocket(SocketId socket, Ipv4Address address, int port, int timeoutMs) {
    // The port must fit the 16-bit field that htons fills.
    if (port < 0 || port > 65535) return io_error::kInvalidParameter;
    auto s = socketTable().find(socket);
    if (!s) return io_error::kInvalidHandle;
    // Held throughout: a close from another thread waits rather than pulling the
    // descriptor away from under the poll.
    std::lock_guard guard(s->lock);
    if (s->closed) return io_error::kInvalidHandle;

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = address.networkOrder;
    if (::connect(s->fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return io_error::kSuccess;
    if (errno != EINPROGRESS) return io_error::fromErrno(errno);

    using Clock = std::chrono::steady_clock;
    // When there is no limit, the deadline is never read and poll waits with -1.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        int wait = -1;
        if (timeoutMs > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return io_error::kSemaphoreTimeout;
            wait = static_cast<int>(left);
        }
        pollfd p{s->fd, POLLOUT, 0};
        int ready = ::poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return io_error::fromErrno(errno);
        // poll returns 0 only when the wait is finite; the loop then recomputes the time left and
        // returns kSemaphoreTimeout once none remains.
        if (ready == 0) continue;  // the deadline check above decides
        int soError = 0;
        socklen_t size = sizeof soError;
        if (::getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0) return io_error::fromErrno(errno);
        // Writability ends the wait whether or not the connect succeeded; SO_ERROR then holds 0 or
        // the reason for failure, and fromErrno maps it.
        return io_error::fromErrno(soError);
    }
}

int closeSocket(SocketId socket) {
    // Once the id is removed, no new post can find the socket; calls that already hold the state
    // see closed under the lock.
    auto s = socketTable().remove(socket);
    if (!s) return io_error::kInvalidHandle;
    // An accept waiting to fill this socket ends first; the listener's lock comes
    // before this socket's, as when the listener fills it.
    std::shared_ptr<SocketState> listener;
    {
        std::lock_guard guard(s->lock);
        // This socket's lock is released before abandonAccept, which takes the listener's lock on
        // its own.
        listener = s->acceptingOn.lock();
    }
    if (listener) detail::abandonAccept(*listener, *s);
    std::lock_guard guard(s->lock);
    s->closed = true;
    detail::abortAccepts(*s);
    if (s->port) {
        for (Overlapped* op : s->sends)
            s->port->push(Completion{false, io_error::kOperationAborted, 0, s->key, op, op->tag});
        if (s->receive)
            s->port->push(Completion{false, io_error::kOperationAborted, 0, s->key, s->receive, s->receive->tag});
        ::epoll_ctl(s->port->epollFd, EPOLL_CTL_DEL, s->fd, nullptr);
    }
    s->sends.clear();
    s->receive = nullptr;
    if (s->fd >= 0) ::close(s->fd);
    s->fd = -1;
    return io_error::kSuccess;
}

int postReceive(SocketId socket, Overlapped* operation, char* buffer, std::uint32_t length) {
    // A null buffer is accepted only together with length 0.
    if (!operation || (!buffer && length)) return io_error::kInvalidParameter;
    auto s = socketTable().find(socket);
    if (!s) return io_error::kInvalidHandle;
    std::lock_guard guard(s->lock);
    if (s->closed) return io_error::kInvalidHandle;
    // The state has a single receive slot, so a second receive while one is parked is refused
    // rather than queued.
    if (!s->port || s->receive || s->listening) return io_error::kInvalidParameter;
    detail::startOperation(*operation, buffer, length);
    std::uint32_t bytes = 0;
    int result = detail::readSome(s->fd, *operation, bytes);
    // Data already waiting, or the peer's close, completes the receive at once, and the completion
    // still goes through the port, so the caller handles both cases alike.
    if (result == io_error::kSuccess) {
        s->port->push(detail::completionOf(*s, operation, result, bytes));
        return io_error::kSuccess;
    }
    // Any other error returns here, with nothing parked and no completion pushed.
    if (result != io_error::kIoPending) return result;
    s->receive = operation;  // the next readable edge finds it
    return io_error::kIoPending;
}

int postSend(SocketId socket, Overlapped* operation, const char* bytes, std::uint32_t length) {
    if (!operation || (!bytes && length)) return io_error::kInvalidParameter;
    auto s = socketTable().find(socket);
    if (!s) return io_error::kInvalidHandle;
    std::lock_guard guard(s->lock);
    if (s->closed) return io_error::kInvalidHandle;
    if (!s->port || s->listening) return io_error::kInvalidParameter;
    // The layer only reads through data; it is a char* to share the record with receives.
    detail::startOperation(*operation, const_cast<char*>(bytes), length);
    if (!s->sends.empty()) {  // behind others: keeps the posting order
        s->sends.push_back(operation);
        return io_error::kIoPending;
    }
    int result = detail::writeSome(s->fd, *operation);
    if (result == io_error::kSuccess) {
        s->port->push(detail::completionOf(*s, operation, result, length));
        return io_error::kSuccess;
    }
    if (result != io_error::kIoPending) return result;
    s->sends.push_back(operation);
    // rearm adds EPOLLOUT so that the next writable edge reaches flushSends.
    detail::rearm(*s);
    return io_error::kIoPending;
}

SendOutcome sendInPlace(SocketId socket, Overlapped* operation, std::span<const SendPart> parts, std::size_t unit,
                        LeftoverSpace space) {
    SendOutcome out;
    std::size_t total = 0;
    for (const SendPart& part : parts) total += part.length;
    // A send with zero total bytes is refused, so any operation queued here carries at least one
    // byte.
    if (!operation || !space.reserve || unit == 0 || total == 0) {
        out.result = io_error::kInvalidParameter;
        return out;
    }
    auto s = socketTable().find(socket);
    if (!s) {
        out.result = io_error::kInvalidHandle;
        return out;
    }
    std::lock_guard guard(s->lock);
    // fd below 0 also covers an accept socket that has no client yet.
    if (s->closed || s->fd < 0) {
        out.result = io_error::kInvalidHandle;
        return out;
    }
    if (!s->port || s->listening) {
        out.result = io_error::kInvalidParameter;
        return out;
    }
    // When sends are waiting, nothing is written now and sentNow stays 0, so the queued copy is
    // the first unit.
    if (s->sends.empty()) {
        int result = detail::writeParts(s->fd, parts, total, out.sentNow);
        if (result != io_error::kIoPending) {
            out.result = result;
            return out;
        }
    }
    // The rest of the unit in which the direct write stopped. With unit 1000 and total 2500:
    // sentNow 1300 gives unitEnd 2000, so 700 bytes are queued and the caller keeps 2000..2499;
    // sentNow 2300 gives min(2500, 3000) = 2500 and queues 200; sentNow 0 queues min(total, unit).
    const std::size_t unitEnd = std::min(total, out.sentNow / unit * unit + unit);
    const auto left = static_cast<std::uint32_t>(unitEnd - out.sentNow);
    char* copy = space.reserve(space.owner, left);
    if (!copy) {
        out.result = io_error::kNotEnoughMemory;
        return out;
    }
    // The copy starts at sentNow, so the queued operation continues exactly where the direct write
    // stopped.
    detail::copyParts(parts, out.sentNow, left, copy);
    detail::startOperation(*operation, copy, left);
    s->sends.push_back(operation);
    detail::rearm(*s);
    out.result = io_error::kIoPending;
    out.left = left;
    return out;
}

}  // namespace vd::net::platform
