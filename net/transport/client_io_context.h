// The block behind one posted receive or send of the client transport, taken
// from the module's private heap.
#pragma once

#include "net/io_buffer.h"
#include "net/platform/overlapped.h"
#include "net/platform/sockets.h"

#include <cstdint>
#include <type_traits>

namespace vd::net {

enum IoOperation : int {
    kReceiveOperation = 2,
    kSendOperation = 3,
};

struct ClientIoContext {
    platform::Overlapped overlapped;  // first, so a completion's address is the context's
    int operation = 0;
    WsaBuffer receiveBuffer;
    platform::SocketId socket = 0;
    WsaBuffer sendBuffer;
    int connectionIndex = 0;
};
static_assert(std::is_standard_layout_v<ClientIoContext>);

inline ClientIoContext* contextOf(platform::Overlapped* overlapped) {
    return reinterpret_cast<ClientIoContext*>(overlapped);
}

// Null when the heap is missing or refuses. Both take ioResourceLock.
ClientIoContext* newReceiveContext(std::uint32_t bufferSize);
ClientIoContext* newSendContext();
// Frees a send context with its copy of the bytes.
void freeSendContext(ClientIoContext* context);

}  // namespace vd::net
