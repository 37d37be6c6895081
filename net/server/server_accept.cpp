#include "common/hooks.h"
#include "net/platform/io_errors.h"
#include "net/platform/listener.h"
#include "net/server/server_internals.h"

namespace vd::net::detail {
namespace {

namespace io_error = platform::io_error;

bool posted(int result) { return result == io_error::kSuccess || result == io_error::kIoPending; }

// The accept goes out under a new number: a completion of the slot's earlier
// operation, still on its way, no longer counts.
int postSlotAccept(platform::SocketId listenSocket, ServerIoContext& context) {
    context.overlapped.tag = ++context.sequence;
    return platform::postAccept(listenSocket, context.socket, &context.overlapped, context.addressBlock,
                                platform::kAcceptAddressArea, platform::kAcceptAddressArea);
}

}  // namespace

bool postInitialAccept(ServerConnections& table, platform::SocketId listenSocket, int slot, int defaultTimeout) {
    ServerConnectionRecord* record = table.at(slot);
    if (!record || !table.heap) return false;
    // The accept's socket gets its descriptor only from the client.
    platform::SocketId socket = platform::createAcceptSocket();
    if (!socket) return false;
    ServerIoContext* context = newAcceptContext(*table.heap);
    if (!context) {
        platform::closeSocket(socket);
        return false;
    }
    // The table is not published yet: no other thread can reach the record.
    record->ioContext = context;
    record->clientSocket = socket;
    record->sendSocket = 0;
    record->connected = 0;
    record->lastActivity = hooks::localNow();
    record->idleTimeout = defaultTimeout;
    record->queuedBytes = 0;
    record->queuedSends = 0;
    record->sendPending = 0;
    ++record->generation;
    context->socket = socket;
    context->operation = kServerAccept;
    context->slotIndex = slot;
    return posted(postSlotAccept(listenSocket, *context));
}

bool rearmAccept(const ServerRun& run, int slot) {
    ServerConnectionRecord* record = run.connections ? run.connections->at(slot) : nullptr;
    if (!record || !run.record) return false;
    SectionHold hold(record->connectionLock);
    ServerIoContext* context = record->ioContext;
    if (record->acceptPending || !context) return false;
    // Socket ids are never reused, so the fresh socket can never carry the id of
    // the slot's previous one, and a send naming that one stays refused.
    platform::SocketId socket = platform::createAcceptSocket();
    int defaultTimeout = 0;
    {
        SectionHold server(run.record->serverLock);
        defaultTimeout = run.record->defaultTimeout;
    }
    context->operation = kServerAccept;
    context->socket = socket;
    record->clientSocket = socket;
    record->sendSocket = 0;
    record->queuedBytes = 0;
    record->queuedSends = 0;
    record->sendPending = 0;
    record->userValue = 0;
    record->connected = 0;
    record->acceptPending = 1;
    record->closeRequested = 0;
    record->lastActivity = hooks::localNow();
    record->idleTimeout = defaultTimeout;
    record->lastReceived = 0;
    ++record->generation;
    // A failure leaves the slot waiting for the maintenance thread, which arms it again.
    return posted(postSlotAccept(run.listenSocket, *context));
}

void closeServerConnection(const ServerRun& run, int slot, std::uint32_t generation) {
    ServerConnectionRecord* record = run.connections ? run.connections->at(slot) : nullptr;
    if (!record) return;
    platform::SocketId socket = 0;
    int userValue = 0;
    {
        SectionHold hold(record->connectionLock);
        if (!record->connected || record->generation != generation) return;
        record->connected = 0;
        socket = record->clientSocket;
        userValue = record->userValue;
        // Not a stale accept to the maintenance thread while onClose runs: the
        // slot is armed again only after it.
        record->lastActivity = hooks::localNow();
        platform::closeSocket(socket);
    }
    // No lock held: onClose may send or disconnect, which take the locks in their own order.
    run.onClose(slot, socket, userValue, run.callbackParam);
    rearmAccept(run, slot);
}

bool postServerReceive(ServerConnectionRecord& record) {
    ServerIoContext* context = record.ioContext;
    if (!context) return false;
    // From here the buffer is the system's until the receive completes.
    record.lastReceived = 0;
    context->operation = kServerReceive;
    context->overlapped.tag = ++context->sequence;
    return posted(platform::postReceive(context->socket, &context->overlapped, context->receiveBuffer.buffer,
                                        context->receiveBuffer.length));
}

}  // namespace vd::net::detail
