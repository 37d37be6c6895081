#include "net/net_settings.h"

#include "common/settings.h"

#include <algorithm>
#include <cstdint>

namespace vd::net {

int connectTimeoutMs() {
    return static_cast<int>(std::clamp<long long>(settings::integer("net.connect_timeout_ms"), 0, INT32_MAX));
}

long long maxUnconfirmedBytes() {
    // The count travels as a 32-bit int to callers, so it never goes past that.
    return std::clamp<long long>(settings::integer("net.max_unconfirmed_bytes"), 0, INT32_MAX);
}

long long serverMaxQueuedBytes() {
    // queuedBytes is a 32-bit count.
    return std::clamp<long long>(settings::integer("net.server_max_queued_bytes"), 0, INT32_MAX);
}

std::size_t maxFrameLength() {
    // The length field is read as a signed 32-bit value.
    return static_cast<std::size_t>(std::clamp<long long>(settings::integer("net.max_frame_length"), 0, INT32_MAX));
}

std::size_t maxFrameElements() {
    // The count field is read as a signed 32-bit value.
    return static_cast<std::size_t>(std::clamp<long long>(settings::integer("net.max_frame_elements"), 0, INT32_MAX));
}

}  // namespace vd::net
