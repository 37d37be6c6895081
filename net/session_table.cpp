/*
 * Holds the session tables: client objects, session records and their slot lock, made once by
 * createChannelGlobals and never freed. allocateSession takes the first free session past its
 * hold-off and counts a new generation. releaseSession frees a slot only while that generation
 * still matches, so a release from an earlier take leaves the new owner alone.
 */
#include "net/session_table.h"

#include "common/hooks.h"
#include "net/slot_hold_off.h"

namespace vd::net {

IocpClient* tcpClients = nullptr;
CriticalSection* sessionSlotLock = nullptr;
SessionRecord* sessions = nullptr;

namespace {
std::atomic<bool> channelGlobalsMade{false};
}  // namespace

void createChannelGlobals() {
    // exchange lets only the first call build the tables; each later call returns at once.
    if (channelGlobalsMade.exchange(true)) return;
    tcpClients = new IocpClient[kSessionSlots + 1];
    sessionSlotLock = new CriticalSection;
    sessions = new SessionRecord[kSessionSlots + 1];
}

void freeChannelGlobals() {
    // Deliberately frees nothing: connection workers are never joined and may
    // still be delivering into these tables while the process ends.
}

int allocateSession(std::uint32_t* generation) {
    if (!channelGlobalsMade.load()) return 0;
    SectionHold slots(*sessionSlotLock);
    DateTime now = hooks::localNow();
    for (int i = 1; i <= kSessionSlots; ++i) {
        SessionRecord& s = sessions[i];
        if (s.inUse != 0 || !holdOffPassed(s.lastChange, now, kSessionHoldOffSeconds)) continue;
        s.inUse = 1;
        s.lastChange = now;
        // fetch_add returns the old count, so a session taken for the first time gets generation
        // 1, and the next take of it gets 2.
        std::uint32_t taken = s.generation.fetch_add(1) + 1;
        if (generation) *generation = taken;
        return i;
    }
    return 0;
}

void releaseSession(int index, std::uint32_t generation) {
    if (index <= 0 || index > kSessionSlots || !channelGlobalsMade.load()) return;
    SectionHold slots(*sessionSlotLock);
    SessionRecord& s = sessions[index];
    if (s.inUse != 1 || s.generation.load() != generation) return;
    s.inUse = 0;
    s.lastChange = hooks::localNow();
}

}  // namespace vd::net
