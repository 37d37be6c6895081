/*
 * Opens the file with a decoder of its own at 44100 Hz, outside the engine's table, and divides
 * the frame count by the decoder's rate. Both are destroyed on return: 441000 frames at 44100 give
 * 10 seconds.
 */
#include "platform/audio/duration_probe.h"

#include "platform/audio/decoder.h"

namespace vd::audio {

double probeDurationSeconds(const std::string& path) {
    constexpr int kRate = 44100;
    auto source = ByteSource::file(path, 0);
    if (!source) return -1;
    auto decoder = Decoder::open(std::move(source), path, kRate);
    if (!decoder || decoder->lengthFrames() < 0) return -1;
    return static_cast<double>(decoder->lengthFrames()) / decoder->rate();
}

}  // namespace vd::audio
