// Routines shared by the server's start and stop, its workers and its
// maintenance thread. Not for use outside net/.
#pragma once

#include "common/hooks.h"
#include "net/server/server_table.h"

#include <memory>

namespace vd::net::detail {

// What a server's threads read of its record once, at their start.
struct ServerRun {
    int serverId = 0;
    ServerRecord* record = nullptr;
    std::shared_ptr<ServerConnections> connections;
    platform::SocketId listenSocket = 0;
    platform::PortId completionPort = 0;
    ServerSlotCallback onAccept;
    ServerSlotCallback onClose;
    ServerReceiveCallback onReceive;
    ServerSlotCallback onTimeout;
    int callbackParam = 0;
    int slotCount = 0;
};

// Under the record's serverLock.
ServerRun readServerRun(int serverId);

// Arms a slot of a new table for the first time; false when it could not.
bool postInitialAccept(ServerConnections& table, platform::SocketId listenSocket, int slot, int defaultTimeout);
// Arms a slot again on its own context with a fresh socket. False while its
// accept is still pending, or when the accept could not be posted.
bool rearmAccept(const ServerRun& run, int slot);
// Closes the slot's connection if it is still the one of that generation,
// calls onClose with no lock held and re-arms the slot.
void closeServerConnection(const ServerRun& run, int slot, std::uint32_t generation);
// Posts the slot's next receive; the caller holds the slot's connectionLock.
bool postServerReceive(ServerConnectionRecord& record);

void runServerWorker(int serverId);
// Counts the maintenance threads' passes over their servers' slots.
inline hooks::PassCounter maintenancePasses;
void runServerMaintenance(int serverId);
void runServerMaintenanceWithTimeout(int serverId);

// The server whose worker or maintenance thread this is; 0 on other threads.
int serverOfThisThread();
int runningServerThreadCount();

// Counts a server thread from its start to its end, and marks whose it is.
class ServerThreadScope {
public:
    explicit ServerThreadScope(int serverId);
    ~ServerThreadScope();
    ServerThreadScope(const ServerThreadScope&) = delete;
    ServerThreadScope& operator=(const ServerThreadScope&) = delete;
};
// Counted before the thread is made, so a waiter never misses one; undone when it could not start.
void countServerThreadStarting();
void uncountServerThread();

}  // namespace vd::net::detail
