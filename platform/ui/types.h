// Small value types of the UI layer.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <string_view>

namespace vd::ui {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

// Colours are Windows RGB values: red in the lowest byte (0x00BBGGRR).
using Colour = std::uint32_t;
// The text colour a form leaves as it is: the skin's own, whatever it is. No
// Windows RGB value has a high byte, so it never stands for a real colour.
constexpr Colour kSkinTextColour = 0xFF000000;
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int redOf(Colour c) { return c & 0xFF; }
constexpr int greenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr int blueOf(Colour c) { return (c >> 16) & 0xFF; }

// A decoded picture. Copies share their pixels and may travel between threads.
class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image) : image_(std::move(image)) {}
    // PNG, JPEG, GIF, BMP or ICO bytes; an empty picture when they cannot be read.
    static Picture fromBytes(std::string_view bytes);

    bool empty() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

}  // namespace vd::ui
