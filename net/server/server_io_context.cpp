/*
 * Makes and frees the heap blocks behind the server's overlapped operations, each under
 * serverHeapLock so that use of the private heap is serialised across threads. An accept context
 * comes with its address block and receive buffer. A send context starts bare and may later gain a
 * leftover copy of its data in sendBuffer, which freeServerSendContext releases together with the
 * block.
 */
#include "net/server/server_io_context.h"

#include "net/server/server_table.h"

#include <new>

namespace vd::net {

ServerIoContext* newAcceptContext(platform::PrivateHeap& heap) {
    SectionHold hold(serverHeapLock);
    void* block = heap.allocate(sizeof(ServerIoContext), true);
    char* addresses = static_cast<char*>(heap.allocate(kAddressBlockSize, true));
    char* buffer = static_cast<char*>(heap.allocate(kServerReceiveSize, false));
    // When any of the three allocations fails, all three are handed back and no partial context is
    // returned.
    if (!block || !addresses || !buffer) {
        heap.release(block);
        heap.release(addresses);
        heap.release(buffer);
        return nullptr;
    }
    auto* context = new (block) ServerIoContext;
    context->addressBlock = addresses;
    context->receiveBuffer = WsaBuffer{kServerReceiveSize, buffer};
    context->operation = kServerAccept;
    return context;
}

ServerIoContext* newServerSendContext(platform::PrivateHeap& heap) {
    SectionHold hold(serverHeapLock);
    void* block = heap.allocate(sizeof(ServerIoContext), true);
    if (!block) return nullptr;
    auto* context = new (block) ServerIoContext;
    context->operation = kServerSend;
    return context;
}

void freeServerSendContext(platform::PrivateHeap& heap, ServerIoContext* context) {
    if (!context) return;
    SectionHold hold(serverHeapLock);
    heap.release(context->sendBuffer.buffer);
    heap.release(context);
}

}  // namespace vd::net
