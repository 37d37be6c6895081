// Small generated pictures (album covers, avatars), encoded with FFmpeg's
// PNG and JPEG encoders.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vd::devserver {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};
using PixelSource = std::function<Rgb(int x, int y)>;

enum class PictureFormat { Png, Jpeg };

// The bytes of a whole picture file; nothing when the encoder is missing or fails.
std::optional<std::string> encodePicture(int width, int height, const PixelSource& pixel, PictureFormat format);

}  // namespace vd::devserver
