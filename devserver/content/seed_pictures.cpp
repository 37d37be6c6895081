/*
 * Draws the seed avatars and album covers as pixel functions handed to encodePicture. A seed picks
 * colours from an eight-entry palette, so seeds that differ by 8 draw alike. An avatar is a
 * 120x120 PNG silhouette, and a cover is a 556x430 JPEG record on a gradient.
 */
#include "devserver/content/seed_pictures.h"

#include "devserver/content/picture_file.h"

#include <array>
#include <cmath>

namespace vd::devserver {
namespace {

constexpr std::array<Rgb, 8> kPalette{Rgb{200, 40, 60},  Rgb{40, 120, 200}, Rgb{230, 160, 30}, Rgb{60, 170, 90},
                                      Rgb{150, 60, 190}, Rgb{30, 160, 170}, Rgb{220, 90, 40},  Rgb{90, 90, 110}};

Rgb mix(Rgb a, Rgb b, double t) {
    // t = 0 gives a and t = 1 gives b; halfway between 200 and 20 is 110.
    auto m = [t](int x, int y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Shift 3 picks a second colour for covers: seed 1 uses entries 1 and 4.
Rgb colour(long long seed, int shift) { return kPalette[static_cast<std::size_t>((seed + shift) % 8)]; }

}  // namespace

std::optional<std::string> avatarPicture(long long seed) {
    const Rgb back = colour(seed, 0);
    const Rgb figure{245, 240, 230};
    return encodePicture(
        120, 120,
        [&](int x, int y) {
            const double head = std::hypot(x - 60.0, y - 45.0);
            const double shoulders = std::hypot((x - 60.0) / 1.6, y - 120.0);
            // y / 240 stays below 0.5, so the background darkens at most halfway toward the
            // near-black at the bottom edge.
            return head < 22 || shoulders < 42 ? figure : mix(back, Rgb{20, 20, 30}, y / 240.0);
        },
        PictureFormat::Png);
}

std::optional<std::string> coverPicture(long long seed) {
    const Rgb a = colour(seed, 0);
    const Rgb b = colour(seed, 3);
    return encodePicture(
        556, 430,
        [&](int x, int y) {
            // A record on a diagonal gradient.
            const double r = std::hypot(x - 278.0, y - 215.0);
            if (r < 12) return Rgb{240, 240, 240};
            // Grooves 6 pixels wide alternate between two dark greys.
            if (r < 150) return (static_cast<int>(r) / 6) % 2 ? Rgb{25, 25, 30} : Rgb{45, 45, 55};
            // 986 is 556 + 430, so t runs from 0 at the top-left to just under 1 at the
            // bottom-right.
            return mix(a, b, (x + y) / 986.0);
        },
        PictureFormat::Jpeg);
}

}  // namespace vd::devserver
