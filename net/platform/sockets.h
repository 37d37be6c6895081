// TCP sockets named by layer ids (32-bit, from 1, never reused; 0 is none), with
// overlapped receives and sends that complete through a completion port.
#pragma once

#include "net/platform/ipv4.h"
#include "net/platform/overlapped.h"

#include <cstdint>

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

}  // namespace vd::net::platform
