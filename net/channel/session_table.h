// The message channel's module state: 500 session slots, each with its
// transport object in tcpClients. Made once by createChannelGlobals and never
// freed, so a detached worker can always reach it.
#pragma once

#include "net/channel/message_frame.h"
#include "net/critical_section.h"
#include "net/handler.h"
#include "net/slot_table.h"
#include "net/transport/iocp_client.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vd::net {

// The session's value, then the user value given to connect.
using ChannelCallback = std::function<void(int sessionValue, int param)>;
// The same two values, then the frame delivered: a text frame's payload, or a
// field array's elements. Both are the handler's to read during the call only.
using TextCallback = Handler<void(int sessionValue, int param), std::string_view>;
using FieldsCallback = Handler<void(int sessionValue, int param), const FieldArray&>;

// The handlers a channel's connect gave its session.
struct ChannelHandlers {
    ChannelCallback onClose;
    TextCallback onText;
    FieldsCallback onFields;
};

constexpr int kSessionSlots = 500;
// A released session is passed over until more than this many whole seconds have gone by.
constexpr int kSessionHoldOffSeconds = 5;

// The slot state (inUse, lastChange, generation) is under sessionSlotLock.
struct SessionRecord : SlotState {
    CriticalSection lock;  // guards everything below
    int sessionValue = 0;
    int param = 0;
    // Shared with a worker delivering frames, which holds it while it calls them.
    std::shared_ptr<const ChannelHandlers> handlers;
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
