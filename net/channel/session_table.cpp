#include "net/channel/session_table.h"

namespace vd::net {

IocpClient* tcpClients = nullptr;
CriticalSection* sessionSlotLock = nullptr;
SlotTable<SessionRecord>* sessionSlots = nullptr;
SessionRecord* sessions = nullptr;

namespace {
std::atomic<bool> channelGlobalsMade{false};
}  // namespace

void createChannelGlobals() {
    if (channelGlobalsMade.exchange(true)) return;
    tcpClients = new IocpClient[kSessionSlots + 1];
    sessionSlotLock = new CriticalSection;
    sessionSlots = new SlotTable<SessionRecord>(kSessionSlots, kSessionHoldOffSeconds, *sessionSlotLock);
    sessions = sessionSlots->records();
}

void freeChannelGlobals() {
    // Deliberately frees nothing: connection workers are never joined and may
    // still be delivering into these tables while the process ends.
}

int allocateSession(std::uint32_t* generation) {
    if (!channelGlobalsMade.load()) return 0;
    return sessionSlots->take(generation);
}

void releaseSession(int index, std::uint32_t generation) {
    if (!channelGlobalsMade.load()) return;
    sessionSlots->release(index, generation);
}

}  // namespace vd::net
