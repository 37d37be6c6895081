// The worker thread of one client connection, and the receive posting that
// connect shares with it.
#pragma once

#include "net/transport/client_io_context.h"

#include <cstdint>

namespace vd::net::detail {

// Starts the worker of the connection in slot index; its serial, or 0 when no
// thread could be started.
std::uint32_t startConnectionWorker(int index, std::uint32_t generation);

// Posts the slot's next receive, first resizing its buffer when a new size was asked for.
bool postReceive(int index, ClientIoContext* context);

}  // namespace vd::net::detail
