#include "common/hooks.h"
#include "net/platform/io_errors.h"
#include "net/platform/listener.h"
#include "net/server/iocp_server.h"
#include "net/server/server_arguments.h"
#include "net/server/server_internals.h"

#include <new>

namespace vd::net {
namespace {

namespace io_error = platform::io_error;

constexpr int kListenBacklog = 0x7FFFFFFF;  // the system caps it
constexpr int kListenLingerSeconds = 5;

platform::SocketId createListenSocket(const std::string& address, int port) {
    std::optional<platform::Ipv4Address> at = platform::parseIpv4(address);
    if (!at) return 0;
    platform::SocketId socket = platform::createTcpSocket();
    if (!socket) return 0;
    if (platform::bindSocket(socket, *at, port) != io_error::kSuccess ||
        platform::listenOn(socket, kListenBacklog) != io_error::kSuccess) {
        platform::closeSocket(socket);
        return 0;
    }
    platform::setLinger(socket, true, kListenLingerSeconds);
    return socket;
}

// Ends a server that no longer runs (inUse 0, stopping 1): its threads first,
// then its sockets, then the memory they used; then the slot goes back.
void shutDownServer(int serverId) {
    ServerRecord& r = serverTable[serverId];
    std::vector<WorkerThread> workers;
    WorkerThread maintenance;
    {
        SectionHold hold(r.serverLock);
        // Closing the port wakes every worker with a failure that ends it.
        platform::closeSocket(r.listenSocket);
        platform::closeCompletionPort(r.completionPort);
        r.listenSocket = 0;
        r.completionPort = 0;
        workers.swap(r.workers);
        maintenance = std::move(r.maintenanceThread);
    }
    // No lock held: the threads take the server's locks on their way out.
    for (WorkerThread& worker : workers) worker.join();
    maintenance.join();

    std::shared_ptr<ServerConnections> table = r.currentConnections();
    if (table) {
        for (int slot = 1; slot <= table->count; ++slot) {
            ServerConnectionRecord& s = *table->at(slot);
            SectionHold hold(s.connectionLock);
            s.connected = 0;
            platform::closeSocket(s.clientSocket);  // armed or connected, no callback
        }
    }
    {
        SectionHold hold(r.serverLock);
        r.setConnections(nullptr);
        r.serverHeap.reset();  // goes when the last caller still holding the table lets it go
    }
    releaseServer(serverId);
}

}  // namespace

int IocpServer::start(ServerSlotCallback onAccept, ServerSlotCallback onClose, ServerReceiveCallback onReceive,
                      std::string_view bindAddress, int port, int workerCount, int slotCount, int callbackParam,
                      int defaultTimeout, int maxRearms, ServerSlotCallback onTimeout) {
    // The server calls these without looking; a missing one would crash a worker.
    if (!onAccept || !onClose || !onReceive) return 0;
    const bool withTimeout = static_cast<bool>(onTimeout);
    const int running = serverId_.load();
    if (running > 0 && detail::serverOfThisThread() == running) return 0;
    stop();
    hooks::sleepMs(100);

    const ServerArguments a =
        normaliseServerArguments(bindAddress, port, workerCount, slotCount, callbackParam, defaultTimeout, maxRearms);
    const int id = allocateServer();
    if (id == 0) return 0;
    ServerRecord& r = serverTable[id];
    SectionHold hold(r.serverLock);
    auto fail = [&] {
        r.inUse = 0;
        r.stopping = 1;
        hold.leave();
        serverId_.store(0);
        shutDownServer(id);
        return 0;
    };

    std::shared_ptr<platform::PrivateHeap> heap(new (std::nothrow) platform::PrivateHeap);
    if (!heap) return fail();
    r.listenSocket = createListenSocket(a.bindAddress, a.port);
    if (!r.listenSocket) return fail();
    r.completionPort = platform::createCompletionPort();
    if (!r.completionPort || platform::associateSocket(r.completionPort, r.listenSocket, 0) != io_error::kSuccess)
        return fail();

    r.workerCount = a.workerCount;
    r.slotCount = a.slotCount;
    r.bindAddress = a.bindAddress;
    r.listenPort = a.port;
    r.callbackParam = a.callbackParam;
    r.onAccept = std::move(onAccept);
    r.onClose = std::move(onClose);
    r.onReceive = std::move(onReceive);
    r.onTimeout = std::move(onTimeout);
    r.defaultTimeout = a.defaultTimeout;
    r.maxRearms = a.maxRearms;
    r.waitingSlots = 0;
    r.connectedSlots = 0;
    r.serverHeap = heap;

    std::shared_ptr<ServerConnections> table;
    try {
        table = std::make_shared<ServerConnections>(a.slotCount, heap);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    // Published first, so a failure below closes the sockets of the slots armed so far.
    r.setConnections(table);
    for (int slot = 1; slot <= a.slotCount; ++slot)
        if (!detail::postInitialAccept(*table, r.listenSocket, slot, a.defaultTimeout)) return fail();

    // Set before the workers run: an onAccept may already send.
    serverId_.store(id);
    try {
        r.workers = std::vector<WorkerThread>(static_cast<std::size_t>(a.workerCount));
    } catch (const std::bad_alloc&) {
        return fail();
    }
    for (WorkerThread& worker : r.workers) {
        detail::countServerThreadStarting();
        if (worker.start(detail::runServerWorker, id) == 0) {
            detail::uncountServerThread();
            return fail();
        }
    }
    // Started before the lock goes, so a stop that follows at once still finds
    // it; it waits for the lock like the workers.
    detail::countServerThreadStarting();
    if (r.maintenanceThread.start(withTimeout ? detail::runServerMaintenanceWithTimeout : detail::runServerMaintenance,
                                  id) == 0)
        detail::uncountServerThread();
    return id;
}

bool IocpServer::stop() {
    const int id = serverId_.load();
    if (id <= 0 || id > kServerSlots || !serverTable) return false;
    // From one of its own threads this would wait for itself.
    if (detail::serverOfThisThread() == id) return false;
    hooks::sleepMs(1000);
    ServerRecord& r = serverTable[id];
    {
        SectionHold hold(r.serverLock);
        if (!r.inUse) return false;
        r.inUse = 0;  // the maintenance thread ends at its next look
        r.stopping = 1;
    }
    shutDownServer(id);
    int expected = id;
    serverId_.compare_exchange_strong(expected, 0);
    for (int i = 0; i < 10; ++i) hooks::sleepMs(100);
    return true;
}

}  // namespace vd::net
