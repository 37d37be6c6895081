// Streams of the movie played by the audio engine: a local file, or an http or
// https address (nothing else is opened as an address).
#pragma once

#include "platform/flash/net_stream.h"

namespace vd::flash {

// The engine must have been started. Null when the name cannot be opened.
std::unique_ptr<NetStream> openAudioStream(const std::string& name);

}  // namespace vd::flash
