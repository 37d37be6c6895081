/*
 * Emulates posted accepts on a listening socket. postAccept queues a PendingAccept that ties the
 * listener to a target socket and an address area, then tries serviceAccepts at once.
 * serviceAccepts is called with the listener's lock held. It takes clients from the backlog in
 * queue order, installs each new fd in its target, writes both endpoints and pushes a success
 * completion to the listener's port. Accepts whose target has closed are pushed as
 * kOperationAborted. When descriptors run out, the listener is parked on the port's
 * starvedListeners, and retryStarvedListeners runs serviceAccepts again from a waiter.
 */
#include "net/platform/listener.h"

#include "net/platform/io_errors.h"
#include "net/platform/port_internals.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

namespace vd::net::platform {
namespace detail {
namespace {

void pushAborted(SocketState& listener, const PendingAccept& accept) {
    if (listener.port)
        listener.port->push(Completion{false, io_error::kOperationAborted, 0, listener.key, accept.op, accept.tag});
}

// The whole area is zeroed first, so the bytes past the sockaddr_in are defined. size has already
// passed postAccept's kAcceptAddressArea check.
void writeAddress(char* area, std::uint32_t size, const sockaddr_in& address) {
    std::memset(area, 0, size);
    std::memcpy(area, &address, sizeof address);
}

}  // namespace

void serviceAccepts(SocketState& listener) {
    while (!listener.accepts.empty()) {
        {
            // An accept whose socket is gone takes no client.
            PendingAccept& front = listener.accepts.front();
            // The target's lock is held only for this check and released before accept4, so no
            // client is taken for a socket that has already closed.
            std::lock_guard guard(front.target->lock);
            if (front.target->closed) {
                pushAborted(listener, front);
                listener.accepts.pop_front();
                continue;
            }
        }
        sockaddr_in remote{};
        socklen_t remoteSize = sizeof remote;
        int fd =
            ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Each of these means one client was lost or the call was interrupted. The loop tries
            // again with the same accept still at the front.
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;  // that client gave up
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The clients stay in the backlog and the accepts stay posted. No new
                // edge may ever come for them, so the port's waiters try again.
                acceptsStarved.pass();
                if (listener.port) {
                    std::lock_guard guard(listener.port->lock);
                    // The listener is stored as a weak pointer, so one that is destroyed meanwhile
                    // is skipped at retry time.
                    listener.port->starvedListeners.push_back(listener.weak_from_this());
                }
            }
            return;  // or none waiting
        }
        // Linux hands the listener's options on; the waiting socket had no linger.
        linger off{0, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
        // getsockname on the accepted socket gives the local interface and port the client
        // reached.
        sockaddr_in local{};
        socklen_t localSize = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize);

        PendingAccept accept = std::move(listener.accepts.front());
        listener.accepts.pop_front();
        bool filled = false;
        {
            SocketState& target = *accept.target;
            std::lock_guard guard(target.lock);
            // The target may have closed since the first check. Then the client socket is closed
            // and the accept is reported aborted.
            if (!target.closed) {
                writeAddress(accept.addresses, accept.localSize, local);
                // The remote endpoint follows the local one at offset localSize, the layout
                // readAcceptAddresses reads back.
                writeAddress(accept.addresses + accept.localSize, accept.remoteSize, remote);
                // Any descriptor the target already had is closed and replaced by the accepted
                // one.
                if (target.fd >= 0) ::close(target.fd);
                target.fd = fd;
                target.acceptingOn.reset();
                filled = true;
            }
        }
        if (!filled) {
            ::close(fd);
            pushAborted(listener, accept);
            continue;
        }
        // The completion carries the listener's key and the operation's tag, so it reaches the
        // listener's port, not the target's.
        if (listener.port)
            listener.port->push(Completion{true, io_error::kSuccess, 0, listener.key, accept.op, accept.tag});
    }
}

void retryStarvedListeners(PortState& port) {
    std::vector<std::weak_ptr<SocketState>> starved;
    {
        std::lock_guard guard(port.lock);
        // The list is swapped out under the port lock and processed without it. serviceAccepts
        // pushes and re-parks under that same non-recursive lock, and a listener still starved
        // lands in the fresh list for the next retry.
        starved.swap(port.starvedListeners);
    }
    for (const auto& weak : starved) {
        std::shared_ptr<SocketState> listener = weak.lock();
        if (!listener) continue;
        std::lock_guard guard(listener->lock);
        if (!listener->closed && listener->listening) serviceAccepts(*listener);
    }
}

void abortAccepts(SocketState& listener) {
    // Every queued accept is reported aborted in queue order, then the queue is emptied.
    for (const PendingAccept& accept : listener.accepts) pushAborted(listener, accept);
    listener.accepts.clear();
}

// Reports the first accept waiting for this target as aborted and stops there.
void abandonAccept(SocketState& listener, const SocketState& target) {
    std::lock_guard guard(listener.lock);
    for (auto it = listener.accepts.begin(); it != listener.accepts.end(); ++it) {
        if (it->target.get() != &target) continue;
        pushAborted(listener, *it);
        listener.accepts.erase(it);
        return;
    }
}

}  // namespace detail

using detail::SocketState;
using detail::socketTable;

SocketId createAcceptSocket() {
    std::shared_ptr<SocketState> s;
    try {
        s = std::make_shared<SocketState>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The new socket's lock is held while it is published, so no other thread can use it before
    // its id is stored.
    std::lock_guard guard(s->lock);
    SocketId id = socketTable().add(s);
    s->id = id;
    return id;
}

int bindSocket(SocketId socket, Ipv4Address address, int port) {
    if (port < 0 || port > 65535) return io_error::kInvalidParameter;
    auto s = socketTable().find(socket);
    if (!s) return io_error::kInvalidHandle;
    std::lock_guard guard(s->lock);
    if (s->closed) return io_error::kInvalidHandle;
    int on = 1;
    ::setsockopt(s->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = address.networkOrder;
    if (::bind(s->fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return io_error::fromErrno(errno);
    return io_error::kSuccess;
}

int listenOn(SocketId socket, int backlog) {
    auto s = socketTable().find(socket);
    if (!s) return io_error::kInvalidHandle;
    std::lock_guard guard(s->lock);
    if (s->closed) return io_error::kInvalidHandle;
    // The order is listen first, then associate. A socket already on a port cannot start
    // listening, and postAccept needs both.
    if (s->port) return io_error::kInvalidParameter;
    if (::listen(s->fd, backlog) != 0) return io_error::fromErrno(errno);
    s->listening = true;
    return io_error::kSuccess;
}

int setLinger(SocketId socket, bool on, int seconds) {
    auto s = socketTable().find(socket);
    if (!s) return io_error::kInvalidHandle;
    std::lock_guard guard(s->lock);
    if (s->closed) return io_error::kInvalidHandle;
    linger value{on ? 1 : 0, seconds};
    if (::setsockopt(s->fd, SOL_SOCKET, SO_LINGER, &value, sizeof value) != 0) return io_error::fromErrno(errno);
    return io_error::kSuccess;
}

int postAccept(SocketId listenerId, SocketId into, Overlapped* operation, char* addresses, std::uint32_t localSize,
               std::uint32_t remoteSize) {
    // Both halves of the area must hold kAcceptAddressArea bytes, because serviceAccepts writes a
    // sockaddr_in at the start of each.
    if (!operation || !addresses || localSize < kAcceptAddressArea || remoteSize < kAcceptAddressArea)
        return io_error::kInvalidParameter;
    auto listener = socketTable().find(listenerId);
    auto target = socketTable().find(into);
    if (!listener || !target) return io_error::kInvalidHandle;
    if (listener == target) return io_error::kInvalidParameter;

    std::lock_guard guard(listener->lock);
    if (listener->closed) return io_error::kInvalidHandle;
    if (!listener->listening || !listener->port) return io_error::kInvalidParameter;
    {
        std::lock_guard targetGuard(target->lock);
        if (target->closed) return io_error::kInvalidHandle;
        // The target must be fresh: not on a port, not listening, and not already waiting in a
        // live listener's accept.
        if (target->port || target->listening || !target->acceptingOn.expired()) return io_error::kInvalidParameter;
        target->acceptingOn = listener;
    }
    listener->accepts.push_back(
        detail::PendingAccept{operation, operation->tag, target, addresses, localSize, remoteSize});
    detail::serviceAccepts(*listener);  // a client may be waiting already
    // If the accept is still queued, no client was ready, so the result is kIoPending. Otherwise
    // serviceAccepts has already removed it and pushed its completion.
    for (const auto& waiting : listener->accepts)
        if (waiting.op == operation && waiting.target == target) return io_error::kIoPending;
    return io_error::kSuccess;
}

AcceptAddresses readAcceptAddresses(const char* addresses, std::uint32_t localSize, std::uint32_t remoteSize) {
    auto read = [](const char* area, std::uint32_t size) {
        Endpoint e{"0.0.0.0", 0};
        if (!area || size < sizeof(sockaddr_in)) return e;
        sockaddr_in address{};
        std::memcpy(&address, area, sizeof address);
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) e.address = text;
        e.port = ntohs(address.sin_port);
        return e;
    };
    // The remote endpoint is read at offset localSize, where serviceAccepts wrote it.
    return AcceptAddresses{read(addresses, localSize), read(addresses ? addresses + localSize : nullptr, remoteSize)};
}

}  // namespace vd::net::platform
