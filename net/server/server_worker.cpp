#include "common/hooks.h"
#include "net/platform/io_errors.h"
#include "net/platform/listener.h"
#include "net/server/server_internals.h"

#include <algorithm>

namespace vd::net::detail {
namespace {

namespace io_error = platform::io_error;

// Posts the slot's next receive on the way back to the port: bytes already
// there complete at once, and this worker, warm and about to wait, takes them.
bool postReceiveAndComeBack(const ServerRun& run, ServerConnectionRecord& record) {
    platform::TakeOwnCompletions mine(run.completionPort);
    return postServerReceive(record);
}

// A send ended: its bytes leave the count of the connection it was posted for.
void finishSend(const ServerRun& run, ServerConnectionRecord& record, ServerIoContext* context,
                const platform::Completion& done) {
    {
        SectionHold hold(record.connectionLock);
        if (context->sequence == record.generation) {
            record.queuedBytes = done.ok ? std::max(0LL, record.queuedBytes - done.bytes) : 0;
            if (record.queuedSends > 0) --record.queuedSends;
            // Once nothing waits in the socket, the next send need not pause.
            record.sendPending = record.queuedSends > 0 ? 1 : 0;
            record.lastActivity = hooks::localNow();
        }
    }
    freeServerSendContext(*run.connections->heap, context);
}

void acceptCompleted(const ServerRun& run, int slot, ServerConnectionRecord& record, SectionHold& hold) {
    ServerIoContext& context = *record.ioContext;
    record.connected = 1;
    record.acceptPending = 0;
    context.operation = kServerReceive;
    platform::associateSocket(run.completionPort, context.socket, 0);
    record.lastActivity = hooks::localNow();
    record.clientSocket = context.socket;
    platform::Endpoint remote =
        platform::readAcceptAddresses(context.addressBlock, platform::kAcceptAddressArea, platform::kAcceptAddressArea)
            .remote;
    record.remoteAddress = remote.address;
    record.remotePort = remote.port;
    const std::uint32_t generation = record.generation;
    const platform::SocketId socket = record.clientSocket;
    const int userValue = record.userValue;
    hold.leave();
    // No lock held, so onAccept may call any operation of the object.
    run.onAccept(slot, socket, userValue, run.callbackParam);
    hold.enter();
    if (record.generation != generation || !record.connected) return;  // closed meanwhile
    if (!record.closeRequested && postReceiveAndComeBack(run, record)) return;
    hold.leave();
    closeServerConnection(run, slot, generation);
}

void receiveCompleted(const ServerRun& run, int slot, ServerConnectionRecord& record, SectionHold& hold,
                      std::uint32_t bytes) {
    const std::uint32_t generation = record.generation;
    if (bytes == 0) {  // the client closed
        hold.leave();
        closeServerConnection(run, slot, generation);
        return;
    }
    if (!record.connected) return;
    record.lastActivity = hooks::localNow();
    record.lastReceived = bytes;
    const platform::SocketId socket = record.clientSocket;
    const int userValue = record.userValue;
    // The slot's buffer is the handler's to read until the next receive is posted below.
    const WsaBuffer& buffer = record.ioContext->receiveBuffer;
    const std::string_view received(buffer.buffer, std::min(bytes, buffer.length));
    hold.leave();
    run.onReceive(slot, static_cast<int>(bytes), socket, userValue, run.callbackParam, received);
    hold.enter();
    if (record.generation != generation || !record.connected) return;
    if (!record.closeRequested && postReceiveAndComeBack(run, record)) return;
    hold.leave();
    closeServerConnection(run, slot, generation);
}

// A failed accept or receive of the slot's own context.
void slotOperationFailed(const ServerRun& run, int slot, ServerConnectionRecord& record, SectionHold& hold,
                         int operation) {
    if (operation == kServerReceive) {
        const std::uint32_t generation = record.generation;
        hold.leave();
        closeServerConnection(run, slot, generation);
    } else if (operation == kServerAccept) {
        record.acceptPending = 0;
        platform::closeSocket(record.ioContext->socket);
        hold.leave();
        rearmAccept(run, slot);
    }
}

}  // namespace

void runServerWorker(int serverId) {
    ServerThreadScope scope(serverId);
    const ServerRun run = readServerRun(serverId);
    if (!run.completionPort || !run.connections) return;
    for (;;) {
        const platform::Completion done = platform::waitForCompletion(run.completionPort);
        ServerIoContext* context = serverContextOf(done.overlapped);
        if (!context) {
            if (done.ok) continue;
            return;  // the port was closed: the server is stopping
        }
        const int slot = context->slotIndex;
        ServerConnectionRecord* record = run.connections->at(slot);
        if (!record) continue;
        // A slot's own context stays the same for the whole run; a send's is its own.
        if (context != record->ioContext) {
            if (context->operation == kServerSend) finishSend(run, *record, context, done);
            continue;
        }
        // The operation aborted when the program closed the socket itself.
        if (!done.ok && done.error == io_error::kOperationAborted) continue;

        SectionHold hold(record->connectionLock);
        if (done.tag != context->sequence) continue;  // an operation the slot has moved on from
        const int operation = context->operation;
        if (!done.ok) {
            if (io_error::treatedAsConnectionLost(done.error)) slotOperationFailed(run, slot, *record, hold, operation);
            continue;
        }
        if (operation == kServerAccept) acceptCompleted(run, slot, *record, hold);
        else if (operation == kServerReceive) receiveCompleted(run, slot, *record, hold, done.bytes);
    }
}

}  // namespace vd::net::detail
