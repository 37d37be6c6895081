/*
 * Builds a complete BMP file in memory, 3 by 50 pixels at 24 bits, with a colour per row taken
 * from rowColour, and hands the bytes to ui::Picture::fromBytes.
 */
#include "player/media/spectrum_background.h"

#include <cstdint>
#include <string>

namespace vd {
namespace {

constexpr int kWidth = 3;
constexpr int kHeight = 50;

// Writes the least significant byte first, which is the byte order BMP headers use.
void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Top to bottom: RGB(202, 215, 201) fading to RGB(248, 255, 242), then RGB(64, 180, 14).
ui::Colour rowColour(int y) {
    if (y == kHeight - 1) return ui::rgb(64, 180, 14);
    // Interpolates over rows 0 to 48 with truncating division. For example, red at y = 24 is 202 +
    // 46 * 24 / 48 = 225.
    auto mix = [y](int top, int bottom) { return top + (bottom - top) * y / (kHeight - 2); };
    return ui::rgb(mix(202, 248), mix(215, 255), mix(201, 242));
}

}  // namespace

ui::Picture blankSpectrumPicture() {
    // A 24-bit BMP, rows stored bottom first, each padded to 4 bytes.
    constexpr int kRowBytes = (kWidth * 3 + 3) / 4 * 4;
    constexpr int kPixelBytes = kRowBytes * kHeight;
    std::string bmp = "BM";
    // File size: 14-byte file header + 40-byte info header + 12 * 50 = 600 pixel bytes, giving
    // 654.
    putLittleEndian(bmp, 14 + 40 + kPixelBytes, 4);
    putLittleEndian(bmp, 0, 4);
    putLittleEndian(bmp, 14 + 40, 4);
    putLittleEndian(bmp, 40, 4);
    putLittleEndian(bmp, kWidth, 4);
    // A positive height marks the rows as stored bottom first, which is why the loop below starts
    // at the last row.
    putLittleEndian(bmp, kHeight, 4);
    putLittleEndian(bmp, 1, 2);   // planes
    putLittleEndian(bmp, 24, 2);  // bits per pixel
    // Compression, image size, two resolutions and two palette counts, all zero, complete the
    // 40-byte header.
    for (int i = 0; i < 6; ++i) putLittleEndian(bmp, 0, 4);
    for (int y = kHeight - 1; y >= 0; --y) {
        ui::Colour c = rowColour(y);
        for (int x = 0; x < kWidth; ++x) {
            // Each pixel is stored blue, green, red.
            bmp.push_back(static_cast<char>(ui::blueOf(c)));
            bmp.push_back(static_cast<char>(ui::greenOf(c)));
            bmp.push_back(static_cast<char>(ui::redOf(c)));
        }
        bmp.append(kRowBytes - kWidth * 3, '\0');
    }
    return ui::Picture::fromBytes(bmp);
}

}  // namespace vd
