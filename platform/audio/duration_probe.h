// The length of a local sound or FLV file, read without opening a stream in the
// engine, so nothing that plays is disturbed.
#pragma once

#include <string>

namespace vd::audio {

// Seconds of the file's sound; -1 when it cannot be opened, holds no sound or
// its length is unknown. Does not need the engine to be started.
double probeDurationSeconds(const std::string& path);

}  // namespace vd::audio
