/*
 * Sets up the client module's connection slots once and hands them out. initTcpClientModule
 * allocates records 1..kConnectionSlots, three locks and a private heap, then sets the ready flag.
 * allocateConnection claims the lowest free slot whose hold-off has passed and bumps its
 * generation. releaseConnection frees a slot. Both do nothing until the flag is set.
 */
#include "net/connection_table.h"

#include "common/hooks.h"
#include "net/slot_hold_off.h"

#include <new>

namespace vd::net {

std::atomic<int> clientModuleReady{0};
ConnectionRecord* connections = nullptr;
CriticalSection* connectionSlotLock = nullptr;
CriticalSection* ioResourceLock = nullptr;
CriticalSection* connectionCloseLock = nullptr;
platform::PrivateHeap* ioHeap = nullptr;

void initTcpClientModule() {
    if (clientModuleReady.load() != 0) return;
    connections = new ConnectionRecord[kConnectionSlots + 1];
    connectionSlotLock = new CriticalSection;
    ioResourceLock = new CriticalSection;
    connectionCloseLock = new CriticalSection;
    // Without a heap every connect fails; nothing else stops.
    ioHeap = new (std::nothrow) platform::PrivateHeap;
    clientModuleReady.store(1);
}

int allocateConnection(std::uint32_t* generation) {
    if (clientModuleReady.load() == 0) return 0;
    // The slot lock is held for the whole scan, so two callers cannot claim the same slot. Each
    // record's own lock is what releaseConnection takes, so a slot is never seen half released.
    SectionHold slots(*connectionSlotLock);
    DateTime now = hooks::localNow();
    for (int i = 1; i <= kConnectionSlots; ++i) {
        ConnectionRecord& r = connections[i];
        SectionHold hold(r.lock);
        if (r.inUse != 0 || !holdOffPassed(r.lastChange, now, kConnectionHoldOffSeconds)) continue;
        r.inUse = 1;
        r.lastChange = now;
        // The new generation goes back to the caller so this use of the slot can be told apart
        // from earlier ones.
        ++r.generation;
        if (generation) *generation = r.generation;
        return i;
    }
    return 0;
}

// The index is taken by reference and set to 0 only on an actual release, so a second call with
// the same variable does nothing.
void releaseConnection(int& index) {
    if (index <= 0 || index > kConnectionSlots || clientModuleReady.load() == 0) return;
    ConnectionRecord& r = connections[index];
    SectionHold hold(r.lock);
    if (r.inUse != 1) return;
    r.socket = 0;
    r.inUse = 0;
    r.lastChange = hooks::localNow();
    index = 0;
}

}  // namespace vd::net
