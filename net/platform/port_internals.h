// Shared state behind socket and port ids; private to the completion port layer.
#pragma once

#include "common/hooks.h"
#include "net/platform/handle_table.h"
#include "net/platform/overlapped.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/epoll.h>
#include <vector>

namespace vd::net::platform::detail {

struct SocketState;

struct PortState {
    PortState() = default;
    ~PortState();
    PortState(const PortState&) = delete;
    PortState& operator=(const PortState&) = delete;

    // Queues a completion and wakes a waiter blocked in epoll. Dropped once closed.
    void push(const Completion& completion);
    void signalLocked();

    std::uint32_t id = 0;  // the port's id, set before anyone can find it
    int epollFd = -1;
    int wakeFd = -1;  // eventfd, registered under data 0
    std::mutex lock;
    std::deque<Completion> queue;
    bool closed = false;
    int blockedWaiters = 0;
    bool wakeSignalled = false;
    // Listeners whose clients wait for a descriptor; the port's waiters try them
    // again every kStarvedRetryMs until they get one.
    std::vector<std::weak_ptr<SocketState>> starvedListeners;
};

constexpr int kStarvedRetryMs = 10;

// An accept waiting on a listening socket for a client, to be put into a socket
// made beforehand.
struct PendingAccept {
    Overlapped* op = nullptr;
    std::uint64_t tag = 0;  // kept from the post: the record may be reused once this one is abandoned
    std::shared_ptr<SocketState> target;
    char* addresses = nullptr;
    std::uint32_t localSize = 0;
    std::uint32_t remoteSize = 0;
};

struct SocketState : std::enable_shared_from_this<SocketState> {
    SocketState() = default;
    ~SocketState();
    SocketState(const SocketState&) = delete;
    SocketState& operator=(const SocketState&) = delete;

    // Every field, and every use of fd, is under this lock; once closed, fd is -1.
    // A socket made for an accept has no descriptor (-1) until a client comes.
    std::mutex lock;
    int fd = -1;
    std::uint32_t id = 0;
    bool closed = false;
    std::shared_ptr<PortState> port;
    std::uintptr_t key = 0;
    Overlapped* receive = nullptr;  // at most one receive outstanding
    std::deque<Overlapped*> sends;  // written whole, front first
    bool watchingWrites = false;    // EPOLLOUT asked for, while sends wait
    bool listening = false;
    std::deque<PendingAccept> accepts;       // a listener's accepts, oldest first
    std::weak_ptr<SocketState> acceptingOn;  // the listener an accept into this socket waits on
};

// Readiness asked of epoll for every associated socket. Edge-triggered: a post
// always tries the socket first, and a waiter re-checks under the socket's lock,
// so an edge that finds nothing outstanding is not lost work.
constexpr std::uint32_t kSocketEvents = EPOLLIN | EPOLLRDHUP | EPOLLET;

// Never destroyed: detached workers may still look ids up while the process ends.
HandleTable<SocketState>& socketTable();
HandleTable<PortState>& portTable();

// Runs the socket's outstanding operations after epoll reported events for it.
void serviceSocket(SocketState& socket, std::uint32_t events);

// Listener side, under the listener's lock: takes waiting clients into the
// accepts' sockets while both last.
void serviceAccepts(SocketState& listener);
// Each time a listener had a client waiting, or may have, but no descriptor to take it with.
inline hooks::PassCounter acceptsStarved;
// Tries the accepts of the listeners that ran out of descriptors again.
void retryStarvedListeners(PortState& port);
// Ends every accept of a closing listener with kOperationAborted.
void abortAccepts(SocketState& listener);
// Ends the accept into target with kOperationAborted, if it still waits; takes
// the listener's lock, so the caller holds no socket lock.
void abandonAccept(SocketState& listener, const SocketState& target);

}  // namespace vd::net::platform::detail
