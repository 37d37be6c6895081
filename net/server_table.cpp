/*
 * Holds the server half's module state and the slot lifecycle. initNetworkingModule makes 101
 * ServerRecords once, under serverSlotLock. allocateServer hands out the first slot that is
 * neither in use nor stopping and whose hold-off has passed. releaseServer restarts the hold-off
 * and clears stopping. Each record's connection table is read and replaced under tableLock.
 */
#include "net/server_table.h"

#include "common/hooks.h"
#include "net/server_internals.h"
#include "net/slot_hold_off.h"

namespace vd::net {

// Made with new and never deleted, so both locks stay usable by threads still running while static
// objects are destroyed.
CriticalSection& serverSlotLock = *new CriticalSection;
CriticalSection& serverHeapLock = *new CriticalSection;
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
    if (!serverTable) serverTable = new ServerRecord[kServerSlots + 1];
    return 0;
}

int allocateServer() {
    SectionHold slots(serverSlotLock);
    if (!serverTable) return 0;
    // One time stamp serves the whole search and becomes the taken slot's releaseTime, which
    // holdOffPassed later measures from.
    DateTime now = hooks::localNow();
    for (int id = 1; id <= kServerSlots; ++id) {
        ServerRecord& r = serverTable[id];
        SectionHold hold(r.serverLock);
        if (r.inUse != 0 || r.stopping != 0 || !holdOffPassed(r.releaseTime, now, kServerHoldOffSeconds)) continue;
        r.inUse = 1;
        r.releaseTime = now;
        return id;
    }
    return 0;
}

void releaseServer(int serverId) {
    if (serverId <= 0 || serverId > kServerSlots || !serverTable) return;
    {
        ServerRecord& r = serverTable[serverId];
        SectionHold hold(r.serverLock);
        r.releaseTime = hooks::localNow();
        r.stopping = 0;
    }
    // The pause comes after serverLock has been let go, so it holds up only the caller.
    hooks::sleepMs(1000);
}

int runningServerThreads() { return detail::runningServerThreadCount(); }

}  // namespace vd::net
