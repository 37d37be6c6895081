// What the media module does with FFmpeg; only the module's own files use this.
#pragma once

#include "platform/audio/media_module.h"

namespace vd::audio::ffmpeg {

std::unique_ptr<Decoder> open(std::unique_ptr<ByteSource> source, const std::string& nameHint, int rate,
                              std::string id3v1);
std::unique_ptr<Decoder> openUrl(const std::string& url, std::int64_t offset, int rate,
                                 std::chrono::milliseconds timeout);
void fftMagnitudes(const FftSamples& samples, FftValues& values);

}  // namespace vd::audio::ffmpeg
