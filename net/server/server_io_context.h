// The block behind one overlapped operation of a server, on the server's
// private heap. Each connection slot owns one for its accepts and receives;
// every send has one of its own.
#pragma once

#include "net/io_buffer.h"
#include "net/platform/overlapped.h"
#include "net/platform/private_heap.h"
#include "net/platform/sockets.h"

#include <cstdint>
#include <type_traits>

namespace vd::net {

enum ServerOperation : int {
    kServerAccept = 1,
    kServerReceive = 2,
    kServerSend = 3,
};

// Receive buffer of each connection slot.
constexpr std::uint32_t kServerReceiveSize = 40960;
// The address block of an accept: a local and a remote area.
constexpr std::uint32_t kAddressBlockSize = 64;

struct ServerIoContext {
    platform::Overlapped overlapped;  // first, so a completion's address is the context's
    int slotIndex = 0;
    char* addressBlock = nullptr;
    WsaBuffer receiveBuffer;
    platform::SocketId socket = 0;
    WsaBuffer sendBuffer;
    int operation = 0;
    // The slot's context: the number of the operation now posted on it, which
    // its completion must carry to count. A send's: the connection it was
    // posted for (the slot's generation then).
    std::uint64_t sequence = 0;
};
static_assert(std::is_standard_layout_v<ServerIoContext>);

inline ServerIoContext* serverContextOf(platform::Overlapped* overlapped) {
    return reinterpret_cast<ServerIoContext*>(overlapped);
}

// Each takes serverHeapLock; null when the heap refuses.
ServerIoContext* newAcceptContext(platform::PrivateHeap& heap);
ServerIoContext* newServerSendContext(platform::PrivateHeap& heap);
// Frees a send context with its copy of the data.
void freeServerSendContext(platform::PrivateHeap& heap, ServerIoContext* context);

}  // namespace vd::net
