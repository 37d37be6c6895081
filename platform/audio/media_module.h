// The audio engine's FFmpeg and SDL side, built as a module of its own
// (libvedodor_media.so beside the program) and loaded on first use, so that the
// program starts without FFmpeg's or SDL's libraries mapped. Both sides include this file.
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
inline constexpr int kMediaModuleVersion = 2;

// The sound device through SDL, each call as SDL's own of that name.
struct SoundCalls {
    int (*audioInit)(const char* driver);  // 0 when the driver started; null: SDL's own choice
    void (*audioQuit)();
    const char* (*audioDeviceName)(int index);  // a playback device's; null past the last
    const char* (*currentAudioDriver)();
    // A device (null: the default) playing 16-bit stereo at `rate` in buffers of
    // `frames`, converted to whatever it takes, paused; 0 when none opened.
    std::uint32_t (*openDevice)(const char* name, int rate, int frames, void (*fill)(void*, std::uint8_t*, int),
                                void* userdata);
    void (*resumeDevice)(std::uint32_t device);
    void (*closeDevice)(std::uint32_t device);  // waits for a fill in progress
    void (*threadDone)();                       // frees what SDL keeps for the calling thread (its last error)
};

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
    SoundCalls sound;
};

// The program's side: the module beside this program, loaded at the first call and
// kept for the life of the process. Null when it is missing, cannot be loaded or
// comes from another build; every later call then gives null at once.
const MediaModule* mediaModule();

}  // namespace vd::audio

// The one symbol the module exports.
extern "C" const vd::audio::MediaModule* vedodor_media_module();
