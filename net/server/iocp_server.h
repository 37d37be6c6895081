// The module's TCP server: one listening IPv4 socket, a fixed table of
// connection slots that each keep one accept posted, a completion port served
// by a pool of workers, and a maintenance thread that closes idle connections
// and re-arms accepts that waited too long. Callers see connections as slot
// numbers 1..slotCount and hear of them through the handlers given to start,
// which carry whatever object they serve; onReceive is handed the bytes.
//
// Callbacks run on the server's threads with no lock of the server held, so
// they may call any operation of the object - except start and stop, which
// refuse to run on the server's own threads (they would wait for themselves).
#pragma once

#include "common/datetime.h"
#include "net/server/server_table.h"

#include <atomic>
#include <string>
#include <string_view>

namespace vd::net {

// Above this many queued bytes a send first pauses 1 ms, once.
constexpr long long kServerSendBrakeBytes = 10'000'000;

class IocpServer {
public:
    IocpServer() = default;
    // A running server outlives its object.
    ~IocpServer() = default;
    IocpServer(const IocpServer&) = delete;
    IocpServer& operator=(const IocpServer&) = delete;

    // Starts a server in a free slot of serverTable (a running one of this
    // object is stopped first); its id 1..100, or 0. Arguments left at 0 or
    // empty take their defaults: every address, port 80, 3 workers, 100 slots,
    // parameter 0, 60 s idle time-out, 1 re-arm per maintenance pass.
    int start(ServerSlotCallback onAccept, ServerSlotCallback onClose, ServerReceiveCallback onReceive,
              std::string_view bindAddress = {}, int port = 0, int workerCount = 0, int slotCount = 0,
              int callbackParam = 0, int defaultTimeout = 0, int maxRearms = 0, ServerSlotCallback onTimeout = {});
    // Stops the server: no callback follows, every thread of it has ended and
    // its sockets are closed. False when it was not running.
    bool stop();
    int serverId() const { return serverId_.load(); }

    // Queues a send of a copy of the bytes on the connection, which must be
    // named by the socket its callbacks were given. queuedBefore gets the
    // bytes queued before this one; an idleTimeout above 1 becomes the
    // connection's. False when nothing was queued.
    bool send(int connection, platform::SocketId socket, std::string_view bytes, int* queuedBefore = nullptr,
              int idleTimeout = 0);
    // A copy of the bytes of the receive now reported to onReceive, up to
    // byteCount; empty for another socket and while the next receive is posted.
    std::string readReceived(int connection, int byteCount, platform::SocketId socket);
    // Closes the connection's socket; onClose follows when the worker or the
    // maintenance thread finishes the close.
    bool disconnect(int connection);

    DateTime lastActivity(int connection);
    bool touch(int connection);
    bool setConnectionTimeout(int connection, int seconds);
    int secondsLeft(int connection);
    int pendingBytes(int connection);
    int queuedBytes(int connection);
    // The remote end of the slot's last accept, and the slot's socket; each output optional.
    void clientAddress(int connection, std::string* address, int* port, platform::SocketId* socket);
    bool setConnectionValue(int connection, int value);
    int connectionValue(int connection);
    bool isConnected(int connection);
    // Counts of the last complete maintenance pass.
    int freeSlotCount();
    int onlineCount();
    bool setMaxRearms(int count);
    bool setDefaultTimeout(int seconds);

private:
    // The connection's record, kept alive by table; null for a bad id or connection.
    ServerConnectionRecord* slot(int connection, std::shared_ptr<ServerConnections>& table) const;
    ServerRecord* record() const;

    std::atomic<int> serverId_{0};
};

}  // namespace vd::net
