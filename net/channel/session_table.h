// The message channel's module state: 500 session slots, each with its
// transport object in tcpClients. Made once by createChannelGlobals and never
// freed, so a detached worker can always reach it.
#pragma once

#include "net/channel/message_frame.h"
#include "net/critical_section.h"
#include "net/slot_table.h"
#include "net/transport/iocp_client.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vd::net {

// The session's value, then the user value given to connect.
using ChannelCallback = void (*)(int sessionValue, int param);

constexpr int kSessionSlots = 500;
// A released session is passed over until more than this many whole seconds have gone by.
constexpr int kSessionHoldOffSeconds = 5;

// The slot state (inUse, lastChange, generation) is under sessionSlotLock.
struct SessionRecord : SlotState {
    CriticalSection lock;  // guards everything below
    int sessionValue = 0;
    int param = 0;
    ChannelCallback onClose = nullptr;
    ChannelCallback onText = nullptr;
    ChannelCallback onFields = nullptr;
    FieldArray lastFields = FieldArray::oneEmptyElement();
    FrameCutter pending;
    // Shared with lastFields when the last frame was a field array; null when empty.
    std::shared_ptr<const std::string> lastPayload;
};

// Indices 1..500; index 0 is unused. Null until createChannelGlobals.
extern IocpClient* tcpClients;
extern CriticalSection* sessionSlotLock;
extern SlotTable<SessionRecord>* sessionSlots;
// Its records.
extern SessionRecord* sessions;

void createChannelGlobals();
void freeChannelGlobals();

// Takes a free session whose hold-off has passed: its index, or 0.
int allocateSession(std::uint32_t* generation = nullptr);
// Frees the session when it is in use and still of that generation.
void releaseSession(int index, std::uint32_t generation);

}  // namespace vd::net
