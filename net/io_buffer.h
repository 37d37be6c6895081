// A buffer as the I/O contexts of the client and the server describe it: its
// length, then where it lies.
#pragma once

#include <cstdint>

namespace vd::net {

struct WsaBuffer {
    std::uint32_t length = 0;
    char* buffer = nullptr;
};

}  // namespace vd::net
