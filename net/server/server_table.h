// The server half's module state: 100 server slots, each with its connection
// slots, and the two module locks. Made once by initNetworkingModule and never
// freed, so a server's threads can always reach their record.
#pragma once

#include "common/datetime.h"
#include "net/critical_section.h"
#include "net/handler.h"
#include "net/platform/completion_port.h"
#include "net/platform/private_heap.h"
#include "net/platform/sockets.h"
#include "net/server/server_io_context.h"
#include "net/server/worker_thread.h"
#include "net/slot_table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vd::net {

// slot, socket, the slot's user value, the server's callback parameter.
using ServerSlotCallback = std::function<void(int slot, platform::SocketId socket, int userValue, int callbackParam)>;
// slot, byte count, socket, the slot's user value, the server's callback
// parameter; then the bytes received, the handler's to read during the call
// (the slot's buffer takes the next receive once it returns).
using ServerReceiveCallback =
    Handler<void(int slot, int byteCount, platform::SocketId socket, int userValue, int callbackParam),
            std::string_view>;

constexpr int kServerSlots = 100;
// A server slot given back is passed over until more than this many whole seconds have gone by.
constexpr int kServerHoldOffSeconds = 5;
// Connection slots and worker objects of a server slot that never ran.
constexpr int kFreshServerSize = 10;

struct ServerConnectionRecord {
    int connected = 0;
    int acceptPending = 0;
    int closeRequested = 0;
    CriticalSection connectionLock;  // guards every field
    ServerIoContext* ioContext = nullptr;
    platform::SocketId clientSocket = 0;
    platform::SocketId sendSocket = 0;
    int userValue = 0;
    DateTime lastActivity{};
    long long queuedBytes = 0;
    int queuedSends = 0;  // sends whose completion a worker has yet to take
    int sendPending = 0;  // 1 while a send waits in the socket: queuedSends above 0
    int idleTimeout = 0;
    // Counts the slot's armings, so work meant for one connection is never
    // applied to the slot's next.
    std::uint32_t generation = 0;
    // Bytes of the receive just completed; 0 while a receive is posted, when the
    // buffer belongs to the system.
    std::uint32_t lastReceived = 0;
    // The remote end of the slot's last accept.
    std::string remoteAddress = "0.0.0.0";
    int remotePort = 0;
};

// One run's connection slots, 1..count, with the heap their contexts live on:
// whoever holds the table keeps both.
struct ServerConnections {
    ServerConnections(int slotCount, std::shared_ptr<platform::PrivateHeap> heap);

    ServerConnectionRecord* at(int slot) { return slot >= 1 && slot <= count ? &records[slot - 1] : nullptr; }

    std::shared_ptr<platform::PrivateHeap> heap;
    int count = 0;
    std::unique_ptr<ServerConnectionRecord[]> records;
};

// The slot state is under serverLock: inUse doubles as the running flag, and
// lastChange is when the slot was taken and when it was last given back.
struct ServerRecord : SlotState {
    ServerRecord();

    std::shared_ptr<platform::PrivateHeap> serverHeap;
    CriticalSection serverLock;  // guards the fields of the record
    std::string bindAddress;
    int listenPort = 0;
    ServerSlotCallback onAccept;
    ServerSlotCallback onClose;
    ServerReceiveCallback onReceive;
    ServerSlotCallback onTimeout;
    std::shared_ptr<ServerConnections> connections;  // also under tableLock, for readers outside serverLock
    int callbackParam = 0;
    platform::SocketId listenSocket = 0;
    platform::PortId completionPort = 0;
    int slotCount = 0;
    int workerCount = 0;
    std::vector<WorkerThread> workers;
    WorkerThread maintenanceThread;
    int defaultTimeout = 0;
    int maxRearms = 0;
    int waitingSlots = 0;
    int connectedSlots = 0;
    // 1 while stop tears the server down: the slot is not free yet, though no longer running.
    int stopping = 0;
    std::mutex tableLock;

    // The connection table as it stands; null once the server stopped.
    std::shared_ptr<ServerConnections> currentConnections();
    void setConnections(std::shared_ptr<ServerConnections> table);
};

// Module-wide locks; live until the process ends.
extern CriticalSection& serverSlotLock;
extern CriticalSection& serverHeapLock;
// Null until initNetworkingModule.
extern SlotTable<ServerRecord>* serverSlots;
// Its records: slots 1..100; index 0 is unused.
extern ServerRecord* serverTable;

// The server side's start-up: builds the 100 server slots. Later calls change nothing. Returns 0.
int initNetworkingModule();

// Takes a free server slot whose hold-off has passed: its number, or 0.
int allocateServer();
// Gives a slot back (stop has already marked it not running): it is held off
// from now on, then a pause of 1000 ms.
void releaseServer(int serverId);

// Worker and maintenance threads of all servers that have not ended yet.
int runningServerThreads();

}  // namespace vd::net
