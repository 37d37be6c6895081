#include "net/transport/iocp_client.h"

#include "common/hooks.h"
#include "net/net_settings.h"
#include "net/platform/io_errors.h"
#include "net/platform/ipv4.h"
#include "net/transport/connection_worker.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace vd::net {
namespace {

namespace io_error = platform::io_error;

int clampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

}  // namespace

ConnectionRecord* IocpClient::recordOf(const SlotRef& link) {
    if (clientModuleReady.load() == 0) return nullptr;
    return connectionSlots->find(link.index);
}

template <typename Use>
auto IocpClient::withCurrentRecord(Use use) {
    using Result = decltype(use(std::declval<ConnectionRecord&>()));
    SlotRef own = link_.get();
    ConnectionRecord* r = recordOf(own);
    if (!r) return Result{};
    SectionHold hold(r->lock);
    return r->generation == own.generation ? use(*r) : Result{};
}

int IocpClient::release() {
    SlotRef own = link_.get();
    ConnectionRecord* r = recordOf(own);
    if (!r) return 0;
    SectionHold hold(r->lock);
    if (r->generation != own.generation) {
        link_.clear();  // the slot has moved on to another connection
        return 1;
    }
    int index = own.index;
    releaseConnection(index);
    link_.set(index, index ? own.generation : 0);
    return 1;
}

int IocpClient::close() {
    SlotRef own = link_.get();
    ConnectionRecord* r = recordOf(own);
    if (!r) return 0;
    {
        SectionHold hold(r->lock);
        if (r->generation != own.generation) {
            link_.clear();
            return 1;
        }
        platform::closeSocket(r->socket);
        r->socket = 0;
        int index = own.index;
        releaseConnection(index);
        link_.set(index, index ? own.generation : 0);
    }
    hooks::sleepMs(10);
    return 1;
}

int IocpClient::connect(std::string_view host, int port, ConnectionCallback onClose, ReceiveCallback onReceive,
                        int param, int session) {
    close();
    // A name that resolves to nothing fails here rather than reaching some local listener.
    std::string resolved = platform::resolveIpv4(host);
    std::optional<platform::Ipv4Address> address = platform::parseIpv4(resolved);
    if (!address) return 0;

    std::uint32_t generation = 0;
    int index = allocateConnection(&generation);
    if (index == 0) return 0;
    link_.set(index, generation);

    ConnectionRecord& r = connections[index];
    SectionHold hold(r.lock);
    auto undo = [&](platform::SocketId socket, platform::PortId completionPort) {
        if (socket) platform::closeSocket(socket);
        if (completionPort) platform::closeCompletionPort(completionPort);  // ends a started worker
        r.socket = 0;
        r.completionPort = 0;
        r.workerThread = 0;
    };
    auto fail = [&] {
        hold.leave();
        int taken = index;
        releaseConnection(taken);
        link_.clear();
        return 0;
    };

    if (!ioHeap) return fail();
    // An earlier connection's worker gives its own port back as it ends.
    r.workerThread = 0;
    r.completionPort = 0;
    platform::SocketId socket = 0;
    {
        SectionHold io(*ioResourceLock);
        socket = platform::createTcpSocket();
    }
    if (!socket) return fail();
    platform::PortId completionPort = platform::createCompletionPort();
    if (!completionPort) {
        undo(socket, 0);
        return fail();
    }
    platform::associateSocket(completionPort, socket, 0);

    r.socket = socket;
    r.completionPort = completionPort;
    r.host = resolved;
    r.port = port;
    r.param = param;
    r.session = session;
    r.onClose = std::move(onClose);
    r.onReceive = std::move(onReceive);
    r.wantedReceiveSize = r.receiveSize = kInitialReceiveSize;
    r.queuedBytes = 0;
    r.queuedSends = 0;
    r.sendPending = 0;

    r.workerThread = detail::startConnectionWorker(index, generation);
    if (!r.workerThread) {
        undo(socket, completionPort);
        return fail();
    }
    if (!r.receiveContext) r.receiveContext = newReceiveContext(kInitialReceiveSize);
    if (!r.receiveContext) {
        undo(socket, completionPort);
        return fail();
    }
    // The context stays with the slot, with the buffer size the last connection used;
    // saying so makes the first receive below go back to the size of a new connection.
    r.receiveSize = static_cast<int>(r.receiveContext->receiveBuffer.length);
    r.lastReceived = 0;
    if (platform::connectSocket(socket, *address, port, connectTimeoutMs()) != io_error::kSuccess) {
        undo(socket, completionPort);
        return fail();
    }
    ClientIoContext* context = r.receiveContext;
    context->socket = socket;
    context->operation = kReceiveOperation;
    context->connectionIndex = index;
    // Without a receive outstanding the connection would never report anything.
    if (!detail::postReceive(index, context)) {
        undo(socket, completionPort);
        return fail();
    }
    r.inUse = 1;
    hold.leave();
    hooks::sleepMs(10);
    return index;
}

int IocpClient::queuedBytes() {
    return withCurrentRecord([](ConnectionRecord& r) { return clampToInt(r.queuedBytes); });
}

int IocpClient::send(std::string_view bytes, int& queued) {
    std::size_t handed = 0;
    return sendPieces({&bytes, 1}, bytes.size(), queued, handed);
}

namespace {

// Room for what the socket did not take, recorded with the send it belongs to
// before that send is queued. The heap locks itself; ioResourceLock is not taken
// here, under the socket's lock, since connect holds it while making a socket.
char* reserveLeftover(void* owner, std::uint32_t bytes) {
    auto* context = static_cast<ClientIoContext*>(owner);
    auto* block = static_cast<char*>(ioHeap->allocate(bytes, false));
    if (block) context->sendBuffer = WsaBuffer{bytes, block};
    return block;
}

}  // namespace

int IocpClient::sendPieces(std::span<const std::string_view> parts, std::size_t pieceSize, int& queued,
                           std::size_t& handed) {
    handed = 0;
    constexpr std::size_t kMostParts = 4;
    std::size_t total = 0;
    for (std::string_view part : parts) total += part.size();
    if (total == 0 || total > UINT32_MAX || pieceSize == 0 || parts.size() > kMostParts) return 0;
    SlotRef own = link_.get();
    ConnectionRecord* r = recordOf(own);
    if (!r) return 0;

    SectionHold hold(r->lock);
    ClientIoContext* context = std::exchange(r->spareSendContext, nullptr);
    if (!context) {
        hold.leave();
        context = newSendContext();
        if (!context) return 0;
        hold.enter();
    }
    *context = ClientIoContext{};
    context->operation = kSendOperation;
    context->connectionIndex = own.index;
    auto refuse = [&] {
        freeSendContext(context);
        return 0;
    };

    auto usable = [&] { return r->generation == own.generation && r->inUse != 0 && r->socket != 0; };
    auto pause = [&] {
        hold.leave();
        hooks::sleepMs(1);
        hold.enter();
    };
    if (!usable()) return refuse();
    if (r->sendPending == 1) {
        pause();
        if (!usable()) return refuse();
    }
    queued = clampToInt(r->queuedBytes);
    if (r->queuedBytes > kSendBrakeBytes) {
        pause();
        if (!usable()) return refuse();
    }
    const std::size_t firstPiece = std::min(pieceSize, total);
    // Past the cap the peer is not keeping up; refuse rather than grow without bound.
    if (r->queuedBytes + static_cast<long long>(firstPiece) > maxUnconfirmedBytes()) return refuse();
    // With nothing unconfirmed, each piece would go out at once and pass the
    // checks above exactly as the first did, so they go together, in one write.
    const std::size_t span = r->queuedBytes == 0 && r->queuedSends == 0 ? total : firstPiece;

    // Counted before it is sent, so the completion of what the socket leaves can
    // never be counted first. The send itself runs outside the lock: the worker
    // confirms completions under it and must not wait behind the system call.
    const platform::SocketId socket = r->socket;
    context->socket = socket;
    r->queuedBytes += static_cast<long long>(span);
    ++r->queuedSends;
    hold.leave();
    platform::SendPart wire[kMostParts];
    std::size_t count = 0;
    for (std::size_t i = 0, left = span; i < parts.size() && left > 0; ++i) {
        const std::size_t take = std::min(parts[i].size(), left);
        if (take) wire[count++] = platform::SendPart{parts[i].data(), take};
        left -= take;
    }
    const platform::SendOutcome out = platform::sendInPlace(socket, &context->overlapped, {wire, count}, pieceSize,
                                                            platform::LeftoverSpace{reserveLeftover, context});
    hold.enter();
    const bool current = r->generation == own.generation;
    const bool left = out.result == io_error::kIoPending;
    if (current) {
        // What went at once is confirmed now; what was left is confirmed by the worker.
        r->queuedBytes = std::max(0LL, r->queuedBytes - static_cast<long long>(span - out.left));
        if (!left) --r->queuedSends;
        r->sendPending = r->queuedSends > 0 ? 1 : 0;
        if (left) r->lastActivity = hooks::localNow();
    }
    handed = out.result == io_error::kSuccess ? span : out.handed();
    if (left) return 1;  // the context now belongs to the completion
    if (current && r->inUse != 0 && !r->spareSendContext) {
        r->spareSendContext = context;  // nothing was copied into it
    } else {
        hold.leave();
        freeSendContext(context);
    }
    return out.result == io_error::kSuccess ? 1 : 0;
}

std::string IocpClient::received() {
    return withCurrentRecord([](ConnectionRecord& r) {
        if (!r.receiveContext || r.lastReceived <= 0) return std::string();
        const WsaBuffer& buffer = r.receiveContext->receiveBuffer;
        std::uint32_t n = std::min(static_cast<std::uint32_t>(r.lastReceived), buffer.length);
        return std::string(buffer.buffer, n);
    });
}

int IocpClient::connectionIndex() { return link_.get().index; }

int IocpClient::setSession(int session) {
    return withCurrentRecord([session](ConnectionRecord& r) {
        r.session = session;
        return 1;
    });
}

int IocpClient::session() {
    return withCurrentRecord([](ConnectionRecord& r) { return r.session; });
}

int IocpClient::setReceiveBufferSize(int size) {
    // A buffer of 0 bytes would read as the peer closing.
    if (size <= 0) return 0;
    return withCurrentRecord([size](ConnectionRecord& r) {
        r.wantedReceiveSize = size;
        return 1;
    });
}

bool IocpClient::isConnected() {
    return withCurrentRecord([](ConnectionRecord& r) { return r.inUse != 0; });
}

}  // namespace vd::net
