// The audio engine's FFmpeg side, built as a module of its own
// (libvedodor_media.so beside the program) and loaded on first use, so that the
// program starts without FFmpeg's libraries mapped. Both sides include this file.
#pragma once

#include "platform/audio/byte_source.h"
#include "platform/audio/decoder.h"
#include "platform/audio/fft.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vd::audio {

inline constexpr const char* kMediaModuleFile = "libvedodor_media.so";
inline constexpr const char* kMediaModuleEntry = "vedodor_media_module";
// Raised with every change to MediaModule or Decoder, so that a module left by
// another build is refused instead of called with the wrong layout.
inline constexpr int kMediaModuleVersion = 1;

struct MediaModule {
    int version;
    std::size_t size;  // sizeof(MediaModule) as the module was built
    // Decoder::open once the arguments are checked; `id3v1` is the block already read from the source.
    std::unique_ptr<Decoder> (*open)(std::unique_ptr<ByteSource> source, const std::string& nameHint, int rate,
                                     std::string id3v1);
    // Decoder::openUrl once the address is checked as one a stream may open.
    std::unique_ptr<Decoder> (*openUrl)(const std::string& url, std::int64_t offset, int rate,
                                        std::chrono::milliseconds timeout);
    void (*fftMagnitudes)(const FftSamples& samples, FftValues& values);
};

// The program's side: the module beside this program, loaded at the first call and
// kept for the life of the process. Null when it is missing, cannot be loaded or
// comes from another build; every later call then gives null at once.
const MediaModule* mediaModule();

}  // namespace vd::audio

// The one symbol the module exports.
extern "C" const vd::audio::MediaModule* vedodor_media_module();
