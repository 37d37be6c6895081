// The names the engine's callers use for streams and their states.
#pragma once

#include <cstdint>

namespace vd::audio {

// 0 is no stream.
using StreamHandle = std::uint32_t;

enum Activity : int { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

}  // namespace vd::audio
