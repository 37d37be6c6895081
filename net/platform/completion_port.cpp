/*
 * Builds completion ports on epoll. Each port has a completion queue under its lock, an epoll set,
 * and an eventfd registered with data 0 that wakes blocked waiters. waitForCompletion takes from
 * the queue first; when the queue is empty it blocks in epoll_wait and hands each ready socket to
 * serviceSocket, so its I/O runs on that thread. push wakes a waiter only when one is blocked and
 * the pushing thread is not servicing this port. closeCompletionPort drops the port's id and
 * leaves the eventfd signalled, so every waiter returns kAbandonedWait.
 */
#include "net/platform/completion_port.h"

#include "net/platform/io_errors.h"
#include "net/platform/port_internals.h"

#include <cerrno>
#include <new>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vd::net::platform {
namespace detail {
namespace {

// The port whose I/O this thread is doing for its own wait, or that it is
// about to wait on again: what completes meanwhile, the thread takes itself,
// without waking another waiter for it. Ids are never reused.
thread_local std::uint32_t servicing = 0;

}  // namespace

PortState::~PortState() {
    if (wakeFd >= 0) ::close(wakeFd);
    if (epollFd >= 0) ::close(epollFd);
}

void PortState::push(const Completion& completion) {
    std::lock_guard guard(lock);
    if (closed) return;
    queue.push_back(completion);
    // Skipping the wake when servicing equals id leaves a completion made during this thread's own
    // wait, or under TakeOwnCompletions, for this thread to take on its next look at the queue.
    if (blockedWaiters > 0 && servicing != id) signalLocked();
}

void PortState::signalLocked() {
    // wakeSignalled keeps at most one write outstanding. Only the waiter that reads the eventfd
    // clears it, so repeated pushes cost one syscall until then.
    if (wakeSignalled) return;
    wakeSignalled = true;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
}

HandleTable<PortState>& portTable() {
    // The table is allocated once and never destroyed, so lookups stay valid during static
    // destruction.
    static auto* table = new HandleTable<PortState>;
    return *table;
}

}  // namespace detail

using detail::PortState;
using detail::portTable;
using detail::socketTable;

PortId createCompletionPort() {
    std::shared_ptr<PortState> port;
    try {
        port = std::make_shared<PortState>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    port->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    port->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // On failure the shared PortState is dropped here, and its destructor closes whichever
    // descriptor was opened.
    if (port->epollFd < 0 || port->wakeFd < 0) return 0;
    epoll_event ev{};
    ev.events = EPOLLIN;  // level-triggered: a closed port keeps waking every waiter
    // Data 0 marks the wake eventfd. Socket ids are given from 1, so they never collide with it.
    ev.data.u64 = 0;
    if (::epoll_ctl(port->epollFd, EPOLL_CTL_ADD, port->wakeFd, &ev) != 0) return 0;
    PortState& state = *port;
    // When ids are used up, add returns 0 without keeping the port, so the caller gets the same 0
    // as for a failed create.
    const PortId id = portTable().add(std::move(port));
    // Nobody can find the port before its id is returned.
    state.id = id;
    return id;
}

int associateSocket(PortId portId, SocketId socketId, std::uintptr_t key) {
    auto port = portTable().find(portId);
    auto s = socketTable().find(socketId);
    if (!port || !s) return io_error::kInvalidHandle;
    std::lock_guard guard(s->lock);
    if (s->closed) return io_error::kInvalidHandle;
    // The epoll registration carries the socket id as data, so waitForCompletion can look the
    // socket up again.
    if (s->port) return io_error::kInvalidParameter;
    epoll_event ev{};
    ev.events = detail::kSocketEvents;
    ev.data.u64 = s->id;
    if (::epoll_ctl(port->epollFd, EPOLL_CTL_ADD, s->fd, &ev) != 0) return io_error::fromErrno(errno);
    s->port = std::move(port);
    s->key = key;
    return io_error::kSuccess;
}

int closeCompletionPort(PortId portId) {
    // The id is removed first, so no new wait or take can find the port. Waiters already holding
    // the port see closed on their next pass.
    auto port = portTable().remove(portId);
    if (!port) return io_error::kInvalidHandle;
    std::lock_guard guard(port->lock);
    port->closed = true;
    port->queue.clear();
    // Clearing the flag forces signalLocked to write, so the eventfd is readable even if a waiter
    // had just drained it. Because it is level-triggered and never read again, it keeps waking
    // every waiter.
    port->wakeSignalled = false;
    port->signalLocked();
    return io_error::kSuccess;
}

bool takeQueuedCompletion(PortId portId, Completion& completion) {
    auto port = portTable().find(portId);
    if (!port) return false;
    std::lock_guard guard(port->lock);
    if (port->closed || port->queue.empty()) return false;
    completion = port->queue.front();
    port->queue.pop_front();
    return true;
}

Completion waitForCompletion(PortId portId) {
    auto port = portTable().find(portId);
    if (!port) return Completion{false, io_error::kInvalidHandle, 0, 0, nullptr};
    epoll_event events[32];
    for (;;) {
        int timeoutMs = -1;
        {
            std::lock_guard guard(port->lock);
            if (port->closed) return Completion{false, io_error::kAbandonedWait, 0, 0, nullptr};
            if (!port->queue.empty()) {
                Completion next = port->queue.front();
                port->queue.pop_front();
                // More work is queued and others are blocked, so one of them is woken rather than
                // leaving the rest for this thread's next call.
                if (!port->queue.empty() && port->blockedWaiters > 0) port->signalLocked();
                return next;
            }
            // The thread is counted as blocked under the lock before it sleeps, so a push from
            // another thread before epoll_wait still writes the eventfd and the wait returns at
            // once.
            ++port->blockedWaiters;
            // While listeners are starved for descriptors, the wait is bounded, so their accepts
            // are retried every kStarvedRetryMs even when no event arrives.
            if (!port->starvedListeners.empty()) timeoutMs = detail::kStarvedRetryMs;
        }
        int ready = ::epoll_wait(port->epollFd, events, 32, timeoutMs);
        // errno is saved because taking the lock and retrying starved listeners may change it.
        int waitError = errno;
        bool retryStarved = false;
        {
            std::lock_guard guard(port->lock);
            --port->blockedWaiters;
            retryStarved = !port->starvedListeners.empty();
        }
        if (retryStarved) detail::retryStarvedListeners(*port);
        if (ready < 0) {
            if (waitError == EINTR) continue;
            return Completion{false, io_error::fromErrno(waitError), 0, 0, nullptr};
        }
        // servicing is set to this port while events are handled, so completions pushed by the
        // socket work stay queued for this thread's next pass; the outer value is restored for
        // nesting.
        const std::uint32_t outer = detail::servicing;
        detail::servicing = portId;
        for (int i = 0; i < ready; ++i) {
            if (events[i].data.u64 == 0) {
                std::lock_guard guard(port->lock);
                if (port->closed) continue;  // left signalled for the other waiters
                std::uint64_t count = 0;
                // Reading resets the eventfd counter so the level-triggered wake stops. Clearing
                // wakeSignalled lets the next push write again.
                [[maybe_unused]] ssize_t got = ::read(port->wakeFd, &count, sizeof count);
                port->wakeSignalled = false;
                continue;
            }
            if (auto s = socketTable().find(static_cast<SocketId>(events[i].data.u64)))
                detail::serviceSocket(*s, events[i].events);
        }
        detail::servicing = outer;
    }
}

// Saves the previous value and restores it on destruction, so instances can nest.
TakeOwnCompletions::TakeOwnCompletions(PortId port) : previous_(detail::servicing) { detail::servicing = port; }

TakeOwnCompletions::~TakeOwnCompletions() { detail::servicing = previous_; }

}  // namespace vd::net::platform
