/*
 * Builds the client transport's module state and takes and frees its connection slots.
 * initTcpClientModule creates the locks, a 500-slot table whose slot state is guarded by each
 * record's own lock, and the private heap, then sets clientModuleReady. Allocation and release do
 * nothing until that flag is set.
 */
#include "net/transport/connection_table.h"

#include <new>

namespace vd::net {

std::atomic<int> clientModuleReady{0};
SlotTable<ConnectionRecord>* connectionSlots = nullptr;
ConnectionRecord* connections = nullptr;
CriticalSection* connectionSlotLock = nullptr;
CriticalSection* ioResourceLock = nullptr;
CriticalSection* connectionCloseLock = nullptr;
platform::PrivateHeap* ioHeap = nullptr;

void initTcpClientModule() {
    if (clientModuleReady.load() != 0) return;
    connectionSlotLock = new CriticalSection;
    connectionSlots = new SlotTable<ConnectionRecord>(kConnectionSlots, kConnectionHoldOffSeconds, *connectionSlotLock,
                                                      &ConnectionRecord::lock);
    connections = connectionSlots->records();
    ioResourceLock = new CriticalSection;
    connectionCloseLock = new CriticalSection;
    // Without a heap every connect fails; nothing else stops.
    ioHeap = new (std::nothrow) platform::PrivateHeap;
    clientModuleReady.store(1);
}

int allocateConnection(std::uint32_t* generation) {
    if (clientModuleReady.load() == 0) return 0;
    return connectionSlots->take(generation);
}

void releaseConnection(int& index) {
    if (clientModuleReady.load() == 0) return;
    ConnectionRecord* r = connectionSlots->find(index);
    if (!r) return;
    SectionHold hold(r->lock);
    // The socket and the caller's index are cleared only when release actually freed the slot, and
    // still under the record's lock.
    if (!connectionSlots->release(index)) return;
    r->socket = 0;
    index = 0;
}

}  // namespace vd::net
