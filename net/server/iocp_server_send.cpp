#include "common/hooks.h"
#include "net/net_settings.h"
#include "net/platform/io_errors.h"
#include "net/server/iocp_server.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vd::net {
namespace {

namespace io_error = platform::io_error;

int clampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

bool IocpServer::send(int connection, platform::SocketId socket, std::string_view bytes, int* queuedBefore,
                      int idleTimeout) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    std::shared_ptr<ServerConnections> table;
    ServerConnectionRecord* s = slot(connection, table);
    if (!s || !table->heap) return false;
    platform::PrivateHeap& heap = *table->heap;

    // The copy is made before any lock is taken: the worker confirms completed
    // sends under the slot's lock and must not wait behind a large copy.
    const auto length = static_cast<std::uint32_t>(bytes.size());
    ServerIoContext* context = newServerSendContext(heap);
    char* copy = nullptr;
    if (context) {
        SectionHold hold(serverHeapLock);
        copy = static_cast<char*>(heap.allocate(length, false));
    }
    if (!copy) {
        freeServerSendContext(heap, context);
        return false;
    }
    std::memcpy(copy, bytes.data(), length);
    context->socket = socket;
    context->sendBuffer = WsaBuffer{length, copy};
    context->slotIndex = connection;
    auto refuse = [&] {
        freeServerSendContext(heap, context);
        return false;
    };

    SectionHold sending(sendLock);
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

    // Counted before it is posted, so its completion can never be counted first.
    s->queuedBytes += length;
    const std::uint32_t generation = s->generation;
    context->sequence = generation;
    hold.leave();
    const int result = platform::postSend(socket, &context->overlapped, copy, length);
    hold.enter();
    const bool current = s->generation == generation;
    if (result == io_error::kSuccess || result == io_error::kIoPending) {
        if (current) {
            s->sendPending = result == io_error::kIoPending ? 1 : 0;
            if (idleTimeout > 1) s->idleTimeout = idleTimeout;
        }
        return true;  // the context now belongs to the completion
    }
    if (current) s->queuedBytes = std::max(0LL, s->queuedBytes - length);
    return refuse();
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
