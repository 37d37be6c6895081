// Completion ports over epoll. The thread that waits does the I/O itself; there
// is no thread of the layer's own.
#pragma once

#include "net/platform/overlapped.h"
#include "net/platform/sockets.h"

#include <cstdint>

namespace vd::net::platform {

using PortId = std::uint32_t;

// 0 when no port could be made.
PortId createCompletionPort();

// Completions of the socket's operations go to the port from now on, with key.
// Returns 0 or an io_error number (a socket belongs to one port only).
int associateSocket(PortId port, SocketId socket, std::uintptr_t key);

// Wakes every waiter with a failure (kAbandonedWait) that carries no operation;
// completions not yet taken are dropped. Returns 0, or kInvalidHandle.
int closeCompletionPort(PortId port);

// Takes a completion already queued on the port, without waiting and without
// looking for new I/O; false when none is queued. Once a port's sockets are
// closed, this finds every operation they still had.
bool takeQueuedCompletion(PortId port, Completion& completion);

// Waits without limit for the next completion. A failure without an operation
// means the port is closed or unknown (kInvalidHandle).
Completion waitForCompletion(PortId port);

// While one lives, an operation that the calling thread posts on one of the
// port's sockets and that completes at once is left queued for this thread,
// which waits on the port next, instead of waking another waiter to take it:
// the wake-up would hand the work to a cold thread and leave this one idle.
class TakeOwnCompletions {
public:
    explicit TakeOwnCompletions(PortId port);
    ~TakeOwnCompletions();
    TakeOwnCompletions(const TakeOwnCompletions&) = delete;
    TakeOwnCompletions& operator=(const TakeOwnCompletions&) = delete;

private:
    PortId previous_;
};

}  // namespace vd::net::platform
