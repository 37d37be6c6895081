// Listening sockets, and accepts into sockets made beforehand: the client's
// connection takes over the waiting socket, so the caller names it by the same
// id before and after. The accepted connection keeps the options of that
// socket, not the listener's (its linger among them).
#pragma once

#include "net/platform/ipv4.h"
#include "net/platform/overlapped.h"
#include "net/platform/sockets.h"

#include <cstdint>
#include <string>

namespace vd::net::platform {

// Each of the two address areas of an accept: a 16-byte IPv4 address and 16 spare bytes.
constexpr std::uint32_t kAcceptAddressArea = 32;

// A socket for postAccept to put a client into. It holds no descriptor until a
// client comes, so an accept waiting for one costs none. 0 when none could be made.
SocketId createAcceptSocket();

// Binds to address:port (0 to 65535). Like the system the module was made for,
// a port whose earlier connections still linger in TIME_WAIT may be bound again.
// Returns 0 or an io_error number.
int bindSocket(SocketId socket, Ipv4Address address, int port);

// Starts listening; the system caps the backlog. Returns 0 or an io_error number.
int listenOn(SocketId socket, int backlog);

// SO_LINGER: with on, a close waits up to seconds for unsent data. Returns 0 or an io_error number.
int setLinger(SocketId socket, bool on, int seconds);

// Posts an accept on a listening socket that is associated with a port. The
// client goes into `into`, a socket not associated with a port and with no
// accept of its own waiting; the completion (0 bytes) goes to the listener's
// port. Then the local address stands at addresses[0] and the remote one at
// addresses[localSize]; both sizes must be at least kAcceptAddressArea.
// Closing `into` or the listener ends the accept with kOperationAborted. When
// the process has no descriptor to spare, clients wait in the backlog and are
// taken once descriptors come back. Results as for postReceive.
int postAccept(SocketId listener, SocketId into, Overlapped* operation, char* addresses, std::uint32_t localSize,
               std::uint32_t remoteSize);

struct Endpoint {
    std::string address;  // dotted
    std::uint16_t port = 0;
};

struct AcceptAddresses {
    Endpoint local;
    Endpoint remote;
};

// Reads the addresses an accept left in its block; a block of zeros gives
// "0.0.0.0" and port 0 for both.
AcceptAddresses readAcceptAddresses(const char* addresses, std::uint32_t localSize, std::uint32_t remoteSize);

}  // namespace vd::net::platform
