// Short generated songs: a sine tone encoded with one of FFmpeg's encoders into
// a container, with a small moving picture beside it for FLV.
#pragma once

#include <filesystem>
#include <string>

namespace vd::devserver {

struct ToneSpec {
    std::string container;  // FFmpeg muxer name: "mp3", "wav", "ogg", "ipod", "flv", ...
    std::string encoder;    // audio encoder name: "libmp3lame", "pcm_s16le", "aac", ...
    double seconds = 3;
    double frequency = 440;
    bool withVideo = false;  // a 160 x 120 FLV1 picture track
};

// False when this FFmpeg lacks the encoder or the muxer, or the writing failed.
bool writeToneFile(const std::filesystem::path& file, const ToneSpec& spec);

}  // namespace vd::devserver
