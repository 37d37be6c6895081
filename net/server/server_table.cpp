#include "net/server/server_table.h"

#include "common/hooks.h"
#include "net/server/server_internals.h"

namespace vd::net {

CriticalSection& serverSlotLock = *new CriticalSection;
CriticalSection& serverHeapLock = *new CriticalSection;
SlotTable<ServerRecord>* serverSlots = nullptr;
ServerRecord* serverTable = nullptr;

ServerConnections::ServerConnections(int slotCount, std::shared_ptr<platform::PrivateHeap> heap)
    : heap(std::move(heap)), count(slotCount), records(new ServerConnectionRecord[slotCount]) {}

ServerRecord::ServerRecord()
    : connections(std::make_shared<ServerConnections>(kFreshServerSize, nullptr)), workers(kFreshServerSize) {}

std::shared_ptr<ServerConnections> ServerRecord::currentConnections() {
    std::lock_guard guard(tableLock);
    return connections;
}

void ServerRecord::setConnections(std::shared_ptr<ServerConnections> table) {
    std::lock_guard guard(tableLock);
    connections = std::move(table);
}

int initNetworkingModule() {
    // Nothing to start for sockets here. The table is made once: its records
    // must outlive every thread that may still reach them.
    SectionHold slots(serverSlotLock);
    if (!serverSlots) {
        serverSlots =
            new SlotTable<ServerRecord>(kServerSlots, kServerHoldOffSeconds, serverSlotLock, &ServerRecord::serverLock);
        serverTable = serverSlots->records();
    }
    return 0;
}

int allocateServer() {
    if (!serverSlots) return 0;
    // A slot whose server is still being torn down is not free yet.
    return serverSlots->take(nullptr, [](const ServerRecord& r) { return r.stopping != 0; });
}

void releaseServer(int serverId) {
    if (!serverSlots || !serverSlots->find(serverId)) return;
    {
        ServerRecord& r = serverTable[serverId];
        SectionHold hold(r.serverLock);
        serverSlots->markReleased(serverId);
        r.stopping = 0;
    }
    hooks::sleepMs(1000);
}

int runningServerThreads() { return detail::runningServerThreadCount(); }

}  // namespace vd::net
