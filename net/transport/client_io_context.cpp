/*
 * Allocates and frees the client transport's I/O contexts on the module's private heap, each call
 * under ioResourceLock. A receive context comes with its own buffer of the size asked for. A send
 * context starts empty, and freeing one also releases its sendBuffer.
 */
#include "net/transport/client_io_context.h"

#include "net/transport/connection_table.h"

#include <new>

namespace vd::net {

ClientIoContext* newReceiveContext(std::uint32_t bufferSize) {
    if (!ioHeap) return nullptr;
    SectionHold io(*ioResourceLock);
    void* block = ioHeap->allocate(sizeof(ClientIoContext), true);
    char* buffer = static_cast<char*>(ioHeap->allocate(bufferSize, false));
    // If either allocation failed, both pointers are released and the caller gets null.
    if (!block || !buffer) {
        ioHeap->release(block);
        ioHeap->release(buffer);
        return nullptr;
    }
    auto* context = new (block) ClientIoContext;
    context->receiveBuffer = WsaBuffer{bufferSize, buffer};
    return context;
}

ClientIoContext* newSendContext() {
    if (!ioHeap) return nullptr;
    SectionHold io(*ioResourceLock);
    void* block = ioHeap->allocate(sizeof(ClientIoContext), true);
    return block ? new (block) ClientIoContext : nullptr;
}

void freeSendContext(ClientIoContext* context) {
    if (!context || !ioHeap) return;
    SectionHold io(*ioResourceLock);
    ioHeap->release(context->sendBuffer.buffer);
    ioHeap->release(context);
}

}  // namespace vd::net
