#include "net/transport/connection_worker.h"

#include "common/hooks.h"
#include "net/platform/io_errors.h"
#include "net/transport/connection_table.h"
#include "net/transport/iocp_client.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace vd::net {
namespace {

std::atomic<int> runningWorkers{0};
std::atomic<std::uint32_t> lastWorkerSerial{0};

// The end of a connection seen by its worker. Only a connection the program has
// not closed itself gets the callback. The port goes when the worker ends.
void closeConnection(int index, std::uint32_t generation, const ConnectionCallback& onClose, int param) {
    ConnectionRecord& r = connections[index];
    SectionHold hold(r.lock);
    if (r.generation != generation) return;
    r.queuedBytes = 0;
    r.queuedSends = 0;
    r.sendPending = 0;
    if (r.inUse != 1) return;
    {
        SectionHold closing(*connectionCloseLock);
        if (onClose) onClose(r.session, param);
        platform::closeSocket(r.socket);
        r.socket = 0;
    }
    int own = index;
    releaseConnection(own);
}

// The worker's last step, once the socket is closed and so nothing more can
// complete: the sends still queued on the port are given back, then the port
// and its descriptors. The slot itself keeps its hold-off.
void giveBackPort(ConnectionRecord& r, std::uint32_t generation, platform::PortId port) {
    platform::Completion left;
    while (platform::takeQueuedCompletion(port, left)) {
        ClientIoContext* context = contextOf(left.overlapped);
        if (!context) continue;
        bool send = false;
        {
            // The receive context is the slot's; a later connection may be filling it in.
            SectionHold hold(r.lock);
            send = context->operation == kSendOperation;
        }
        if (send) freeSendContext(context);
    }
    platform::closeCompletionPort(port);
    ClientIoContext* spare = nullptr;
    {
        SectionHold hold(r.lock);
        if (r.generation != generation) return;
        if (r.completionPort == port) r.completionPort = 0;
        spare = std::exchange(r.spareSendContext, nullptr);
    }
    freeSendContext(spare);
}

void runConnectionWorker(int index, std::uint32_t generation) {
    ConnectionRecord& r = connections[index];
    platform::PortId port = 0;
    ConnectionCallback onClose;
    ReceiveCallback onReceive;
    int param = 0;
    {
        // Waits here until connect has finished with the record.
        SectionHold hold(r.lock);
        if (r.generation == generation) {
            port = r.completionPort;
            onClose = r.onClose;
            onReceive = r.onReceive;
            param = r.param;
        }
    }
    while (port != 0) {
        platform::Completion done = platform::waitForCompletion(port);
        ClientIoContext* context = contextOf(done.overlapped);
        if (!context) {
            if (done.ok) continue;
            break;  // the port was closed
        }
        int operation = 0;
        int contextIndex = 0;
        {
            // The receive context is the slot's for good; a later connection may be filling it in.
            SectionHold hold(r.lock);
            operation = context->operation;
            contextIndex = context->connectionIndex;
        }
        if (contextIndex <= 0) {
            if (done.ok) continue;
            break;
        }
        if (operation == kSendOperation) {
            SectionHold hold(r.lock);
            if (r.generation == generation) {
                // A failed send takes back only its own bytes; the others are still counted.
                r.queuedBytes -= done.ok ? done.bytes : context->sendBuffer.length;
                if (r.queuedBytes < 0) r.queuedBytes = 0;
                if (r.queuedSends > 0) --r.queuedSends;
                // Once nothing waits in the socket, the next send need not pause.
                r.sendPending = r.queuedSends > 0 ? 1 : 0;
                r.lastActivity = hooks::localNow();
            }
            freeSendContext(context);
            continue;
        }
        if (!done.ok || done.bytes == 0) {
            closeConnection(index, generation, onClose, param);
            break;
        }
        int session = 0;
        std::string_view bytes;
        {
            SectionHold hold(r.lock);
            if (r.generation != generation) break;
            r.lastReceived = static_cast<int>(done.bytes);
            r.lastActivity = hooks::localNow();
            session = r.session;
            // The buffer is this connection's until the next receive is posted below.
            const WsaBuffer& buffer = context->receiveBuffer;
            bytes = std::string_view(buffer.buffer, std::min<std::uint32_t>(done.bytes, buffer.length));
        }
        if (onReceive) onReceive(session, param, bytes);
        if (!detail::postReceive(index, context)) {
            closeConnection(index, generation, onClose, param);
            break;
        }
    }
    if (port != 0) giveBackPort(r, generation, port);
    runningWorkers.fetch_sub(1);
}

}  // namespace

int runningConnectionWorkers() { return runningWorkers.load(); }

namespace detail {

std::uint32_t startConnectionWorker(int index, std::uint32_t generation) {
    runningWorkers.fetch_add(1);
    try {
        std::thread(runConnectionWorker, index, generation).detach();
    } catch (const std::system_error&) {
        runningWorkers.fetch_sub(1);
        return 0;
    }
    std::uint32_t serial = ++lastWorkerSerial;
    return serial ? serial : ++lastWorkerSerial;
}

bool postReceive(int index, ClientIoContext* context) {
    ConnectionRecord& r = connections[index];
    char* buffer = nullptr;
    std::uint32_t length = 0;
    platform::SocketId socket = 0;
    {
        SectionHold hold(r.lock);
        if (r.wantedReceiveSize != r.receiveSize) {
            SectionHold io(*ioResourceLock);
            const auto size = static_cast<std::uint32_t>(r.wantedReceiveSize);
            auto* fresh = ioHeap ? static_cast<char*>(ioHeap->allocate(size, false)) : nullptr;
            if (!fresh) return false;
            // received() keeps answering with the last receive, not with whatever the new block held.
            const auto kept = std::min(static_cast<std::uint32_t>(std::max(r.lastReceived, 0)), size);
            if (context->receiveBuffer.buffer && kept) std::memcpy(fresh, context->receiveBuffer.buffer, kept);
            r.lastReceived = static_cast<int>(kept);
            ioHeap->release(context->receiveBuffer.buffer);
            context->receiveBuffer = WsaBuffer{size, fresh};
            r.receiveSize = r.wantedReceiveSize;
        }
        buffer = context->receiveBuffer.buffer;
        length = context->receiveBuffer.length;
        socket = context->socket;
    }
    int result = platform::postReceive(socket, &context->overlapped, buffer, length);
    return result == platform::io_error::kSuccess || result == platform::io_error::kIoPending;
}

}  // namespace detail
}  // namespace vd::net
