#include "common/hooks.h"
#include "net/net_settings.h"
#include "net/platform/io_errors.h"
#include "net/server/iocp_server.h"

#include <algorithm>
#include <climits>

namespace vd::net {
namespace {

namespace io_error = platform::io_error;

int clampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Room for what the socket did not take, recorded with the send before it is
// queued. The heap locks itself; this runs under the socket's lock.
struct Leftover {
    platform::PrivateHeap* heap;
    ServerIoContext* context;
};

char* reserveLeftover(void* owner, std::uint32_t bytes) {
    auto* leftover = static_cast<Leftover*>(owner);
    auto* block = static_cast<char*>(leftover->heap->allocate(bytes, false));
    if (block) leftover->context->sendBuffer = WsaBuffer{bytes, block};
    return block;
}

}  // namespace

bool IocpServer::send(int connection, platform::SocketId socket, std::string_view bytes, int* queuedBefore,
                      int idleTimeout) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s || !table->heap) return false;
    platform::PrivateHeap& heap = *table->heap;

    const auto length = static_cast<std::uint32_t>(bytes.size());
    ServerIoContext* context = newServerSendContext(heap);
    if (!context) return false;
    context->socket = socket;
    context->slotIndex = connection;
    auto refuse = [&] {
        freeServerSendContext(heap, context);
        return false;
    };

    // Only the slot's lock: senders to different slots never wait for each other.
    SectionHold hold(s->connectionLock);
    auto usable = [&] {
        if (!s->connected || s->clientSocket == 0 || s->closeRequested) return false;
        if (s->sendSocket == 0) s->sendSocket = s->clientSocket;  // the first send after arming binds it
        return socket == s->sendSocket;
    };
    // The pauses let the slot's lock go; the connection may be gone after them.
    auto pause = [&] {
        hold.leave();
        hooks::sleepMs(1);
        hold.enter();
    };
    if (!usable()) return refuse();
    if (s->sendPending) {
        pause();
        if (!usable()) return refuse();
    }
    if (queuedBefore) *queuedBefore = clampToInt(s->queuedBytes);
    if (s->queuedBytes > kServerSendBrakeBytes) {
        pause();
        if (!usable()) return refuse();
    }
    // Past the cap the client is not reading; refuse rather than grow without bound.
    if (s->queuedBytes + length > serverMaxQueuedBytes()) return refuse();

    // Counted before it is sent, so the completion of what the socket leaves can
    // never be counted first. The send runs outside the lock: the worker confirms
    // completions under it and must not wait behind the system call.
    s->queuedBytes += length;
    ++s->queuedSends;
    const std::uint32_t generation = s->generation;
    context->sequence = generation;
    hold.leave();
    const platform::SendPart part{bytes.data(), bytes.size()};
    Leftover leftover{&heap, context};
    const platform::SendOutcome out = platform::sendInPlace(socket, &context->overlapped, {&part, 1}, length,
                                                            platform::LeftoverSpace{reserveLeftover, &leftover});
    hold.enter();
    const bool left = out.result == io_error::kIoPending;
    const bool sent = out.result == io_error::kSuccess || left;
    if (s->generation == generation) {
        // What went at once is complete now, as if its completion had come; what
        // was left completes through a worker.
        s->queuedBytes = std::max(0LL, s->queuedBytes - static_cast<long long>(length - out.left));
        if (!left) --s->queuedSends;
        s->sendPending = s->queuedSends > 0 ? 1 : 0;
        if (out.result == io_error::kSuccess) s->lastActivity = hooks::localNow();
        if (sent && idleTimeout > 1) s->idleTimeout = idleTimeout;
    }
    if (left) return true;  // the context now belongs to the completion
    freeServerSendContext(heap, context);
    return sent;
}

std::string IocpServer::readReceived(int connection, int byteCount, platform::SocketId socket) {
    if (byteCount <= 0) return {};
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return {};
    SectionHold hold(s->connectionLock);
    if (socket != s->clientSocket || !s->ioContext) return {};
    const auto n = std::min(static_cast<std::uint32_t>(byteCount), s->lastReceived);
    return std::string(s->ioContext->receiveBuffer.buffer, n);
}

bool IocpServer::disconnect(int connection) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return false;
    SectionHold hold(s->connectionLock);
    if (!s->connected) return false;
    platform::closeSocket(s->clientSocket);
    s->closeRequested = 1;
    return true;
}

bool IocpServer::touch(int connection) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return false;
    SectionHold hold(s->connectionLock);
    s->lastActivity = hooks::localNow();
    return true;
}

bool IocpServer::setConnectionTimeout(int connection, int seconds) {
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s) return false;
    SectionHold hold(s->connectionLock);
    s->idleTimeout = std::max(seconds, 1);
    return true;
}

bool IocpServer::setMaxRearms(int count) {
    ServerRecord* r = record();
    if (!r) return false;
    SectionHold hold(r->serverLock);
    r->maxRearms = std::max(count, 10);
    return true;
}

bool IocpServer::setDefaultTimeout(int seconds) {
    ServerRecord* r = record();
    if (!r) return false;
    SectionHold hold(r->serverLock);
    r->defaultTimeout = std::max(seconds, 1);
    return true;
}

}  // namespace vd::net
