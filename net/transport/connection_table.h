// The client transport's module state: 500 connection slots, three module
// locks and the private heap for I/O contexts and buffers. Made once by
// initTcpClientModule and never freed, so a detached worker can always reach it.
#pragma once

#include "common/datetime.h"
#include "net/critical_section.h"
#include "net/handler.h"
#include "net/platform/completion_port.h"
#include "net/platform/private_heap.h"
#include "net/slot_table.h"
#include "net/transport/client_io_context.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vd::net {

// Session value, then the user value given to connect.
using ConnectionCallback = std::function<void(int session, int param)>;
// The same two values, then the bytes of the receive: read them during the
// call, as the buffer takes the next receive once the handler returns.
using ReceiveCallback = Handler<void(int session, int param), std::string_view>;

constexpr int kConnectionSlots = 500;
// A released slot is passed over until more than this many whole seconds have gone by.
constexpr int kConnectionHoldOffSeconds = 2;

// The slot state (inUse, lastChange, generation) is under the record's lock;
// inUse doubles as the connected flag. The generation lets objects and workers
// of an earlier connection on the slot tell that it is no longer theirs.
struct ConnectionRecord : SlotState {
    CriticalSection lock;
    DateTime lastActivity{};
    int sendPending = 0;  // 1 while a send waits in the socket: queuedSends above 0
    ConnectionCallback onClose;
    ReceiveCallback onReceive;
    std::uint32_t workerThread = 0;  // serial of the connection's worker; 0 = none
    platform::PortId completionPort = 0;
    platform::SocketId socket = 0;
    ClientIoContext* receiveContext = nullptr;  // kept with the slot for good
    // The context of the last send that went out at once, kept for the next one;
    // given back when the connection ends.
    ClientIoContext* spareSendContext = nullptr;
    std::string host;
    int port = 0;
    int param = 0;
    int session = 0;
    int lastReceived = 0;
    long long queuedBytes = 0;
    int queuedSends = 0;  // sends whose completion the worker has yet to confirm
    int wantedReceiveSize = 0;
    int receiveSize = 0;
};

extern std::atomic<int> clientModuleReady;
// Null until initTcpClientModule.
extern SlotTable<ConnectionRecord>* connectionSlots;
// Its records: indices 1..500; index 0 is unused.
extern ConnectionRecord* connections;
extern CriticalSection* connectionSlotLock;
extern CriticalSection* ioResourceLock;
extern CriticalSection* connectionCloseLock;
extern platform::PrivateHeap* ioHeap;

void initTcpClientModule();

// Takes a free slot whose hold-off has passed: its index, or 0. The slot's new
// generation goes to *generation.
int allocateConnection(std::uint32_t* generation = nullptr);
// Frees a slot that is in use and sets the caller's index to 0; a slot not in
// use is left alone and the index kept.
void releaseConnection(int& index);

}  // namespace vd::net
