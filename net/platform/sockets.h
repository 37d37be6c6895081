// TCP sockets named by layer ids (32-bit, from 1, never reused; 0 is none), with
// overlapped receives and sends that complete through a completion port.
#pragma once

#include "net/platform/ipv4.h"
#include "net/platform/overlapped.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vd::net::platform {

using SocketId = std::uint32_t;

// 0 when no socket could be made; *error then says why.
SocketId createTcpSocket(int* error = nullptr);

// Blocks until connected, refused or timeoutMs passed (0 or less: no limit).
// Returns 0 or an io_error number.
int connectSocket(SocketId socket, Ipv4Address address, int port, int timeoutMs);

// Closes the socket. Its outstanding operations complete with kOperationAborted,
// sends first. Returns 0, or kInvalidHandle for an unknown id.
int closeSocket(SocketId socket);

// Posts a receive into buffer; the socket must be associated with a port, and
// only one receive may be outstanding. Returns 0 (done at once) or kIoPending,
// and then exactly one completion follows: its bytes, or 0 when the peer closed.
// Any other number: not posted, and no completion comes.
int postReceive(SocketId socket, Overlapped* operation, char* buffer, std::uint32_t length);

// Posts a send of the bytes, which must stay untouched until it completes. Sends
// go out whole and in posting order; each completes once, with its full length
// or an error. Results as for postReceive.
int postSend(SocketId socket, Overlapped* operation, const char* bytes, std::uint32_t length);

struct SendPart {
    const char* data = nullptr;
    std::size_t length = 0;
};

// Room for the bytes a send leaves for later: reserve(owner, n) gives a block of
// n bytes, or null when there is none. It runs under the socket's lock, before
// the operation is queued, so the owner can record the block with the operation.
struct LeftoverSpace {
    char* (*reserve)(void* owner, std::uint32_t bytes) = nullptr;
    void* owner = nullptr;
};

struct SendOutcome {
    // kSuccess: every byte went out at once, and no completion follows.
    // kIoPending: `left` bytes were copied and queued; one completion follows for them.
    // Otherwise an io_error number: nothing was queued (sentNow may still be above 0).
    int result = 0;
    std::size_t sentNow = 0;
    std::uint32_t left = 0;
    std::size_t handed() const { return sentNow + left; }
};

// Sends the parts' bytes in order, behind every send already posted on the
// socket. When none is waiting they go out from the caller's memory, as far as
// the socket takes them now. Where it stops, the rest of that unit (units of
// `unit` bytes, counted from the first byte) is copied into `space` and queued
// as the operation; the bytes after that unit are not sent - the caller goes on
// with them. When sends are waiting, the first unit is copied and queued.
SendOutcome sendInPlace(SocketId socket, Overlapped* operation, std::span<const SendPart> parts, std::size_t unit,
                        LeftoverSpace space);

}  // namespace vd::net::platform
