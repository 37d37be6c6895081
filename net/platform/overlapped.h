// What a caller hands over with each posted operation, and what the port hands
// back when it completes.
#pragma once

#include <cstdint>

namespace vd::net::platform {

// Put this first in a context record: a completion returns the address that was
// posted, and so the record's own address.
struct Overlapped {
    // The layer's bookkeeping while the operation is in flight; callers leave it alone.
    char* data = nullptr;
    std::uint32_t length = 0;
    std::uint32_t done = 0;
    // The caller's own number for the operation, set before posting; its
    // completion carries it, so a caller that reuses the record can tell the
    // completion of an abandoned operation from that of the next one.
    std::uint64_t tag = 0;
};

struct Completion {
    bool ok = false;
    int error = 0;  // io_error number when !ok
    std::uint32_t bytes = 0;
    std::uintptr_t key = 0;
    Overlapped* overlapped = nullptr;  // null when the wait itself failed
    std::uint64_t tag = 0;             // the operation's tag as it was when posted
};

}  // namespace vd::net::platform
