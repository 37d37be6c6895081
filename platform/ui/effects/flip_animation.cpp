/*
 * Draws the frames of a window flip: each frame squeezes the captured window picture into a
 * narrower band of columns whose top and bottom insets grow toward one edge. flipFrameColumns
 * places the columns, drawFlipFrame samples and blends them in premultiplied ARGB, and
 * playFlipAnimation presents ten frames turning one way and ten turning back.
 */
#include "platform/ui/effects/flip_animation.h"

#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vd::ui {
namespace {

constexpr double kPi = 3.1415926535;

double radians(int angle) { return angle * kPi / 180; }

// Premultiplied ARGB, two channels at a time (alpha and green, red and blue).
constexpr std::uint32_t kEven = 0x00ff00ffu;

// a and b weighed 256 - w : w.
inline std::uint32_t between(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    std::uint32_t v = 256 - w;
    // Red and blue sit in separate 16-bit lanes, so one multiply weighs both without carrying
    // between them; the shift by 8 divides by the total weight 256.
    std::uint32_t rb = (((a & kEven) * v + (b & kEven) * w) >> 8) & kEven;
    // Masking with ~kEven keeps each lane's high byte, which both divides by 256 and puts alpha
    // and green back in place.
    std::uint32_t ag = (((a >> 8) & kEven) * v + ((b >> 8) & kEven) * w) & ~kEven;
    return rb | ag;
}

// s over d: d keeps what s's alpha lets through.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    std::uint32_t a = s >> 24;
    if (a == 255) return s;
    std::uint32_t k = 255 - a;
    std::uint32_t rb = (d & kEven) * k;
    // Divides each lane by 255 with rounding: the high byte and 0x80 are added before the shift by
    // 8.
    rb = ((rb + ((rb >> 8) & kEven) + 0x00800080u) >> 8) & kEven;
    std::uint32_t ag = ((d >> 8) & kEven) * k;
    ag = (ag + ((ag >> 8) & kEven) + 0x00800080u) & ~kEven;
    // With premultiplied colour the source is added as it is once the destination is scaled by 255
    // - alpha.
    return s + (rb | ag);
}

// One source column squeezed into `rows` rows from `top` on, sampled linearly
// between the two nearest source rows (a smooth scale, one pixel wide).
void drawColumn(const QImage& source, int sourceX, int height, QImage& target, int left, int top, int rows) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(source.constBits()) + sourceX;
    const auto fromStride = static_cast<std::ptrdiff_t>(source.bytesPerLine() / 4);
    auto* to = reinterpret_cast<std::uint32_t*>(target.bits()) + left;
    const auto toStride = static_cast<std::ptrdiff_t>(target.bytesPerLine() / 4);
    // Source row of destination row y, in 1/65536: (y + 0.5) x height / rows - 0.5.
    const std::int64_t step = (static_cast<std::int64_t>(height) << 16) / rows;
    // Height 100 into 50 rows gives step 131072 (2.0) and a start of 32768, so row 0 blends source
    // rows 0 and 1 at weight 128, half each.
    std::int64_t at = step / 2 - 32768;
    for (int y = 0; y < rows; ++y, at += step) {
        // Clamped at 0 because when rows exceed height the first sample falls above source row 0.
        std::int64_t clamped = std::max<std::int64_t>(at, 0);
        auto row = static_cast<int>(clamped >> 16);
        // The top 8 bits of the fraction, 0..255, as between's weight for the next row.
        auto weight = static_cast<std::uint32_t>((clamped & 0xffff) >> 8);
        std::uint32_t s = from[row * fromStride];
        if (weight && row + 1 < height) s = between(s, from[(row + 1) * fromStride], weight);
        std::uint32_t& d = to[(top + y) * toStride];
        d = over(s, d);
    }
}

}  // namespace

// Width 200 at 60 degrees gives 100; past 90 degrees the cosine and so the result are negative.
int flipVisibleWidth(int width, int angle) { return static_cast<int>(std::trunc(width * std::cos(radians(angle)))); }

std::vector<FlipColumn> flipFrameColumns(int width, int height, int angle, bool direction) {
    std::vector<FlipColumn> columns;
    int visible = flipVisibleWidth(width, angle);
    if (visible < 1) return columns;
    // Width 200 at angle 60: visible 100, slope about 0.173; with direction false column 1 has
    // inset 0 and column 100 sits at left 149 with inset 17, and direction true swaps which edge
    // shrinks.
    double slope = std::tan(radians(angle)) / 10;
    columns.reserve(static_cast<std::size_t>(visible));
    for (int x = 1; x <= visible; ++x) {
        int left = static_cast<int>(std::trunc((width - visible) / 2.0 + x - 1));
        int inset = static_cast<int>(std::trunc((direction ? visible - x + 1 : x - 1) * slope));
        if (height - 2 * inset < 1) continue;
        columns.push_back(FlipColumn{left, inset, x - 1});
    }
    return columns;
}

void drawFlipFrame(const QImage& source, int width, int height, int angle, bool direction, QImage& target) {
    constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;
    // Only what both pictures hold is drawn.
    width = std::min({width, source.width(), target.width()});
    height = std::min({height, source.height(), target.height()});
    if (width < 1 || height < 1) return;
    const QImage from = source.format() == kFormat ? source : source.convertToFormat(kFormat);
    // A target in another format is drawn in a premultiplied copy and converted back, keeping its
    // own format.
    const bool converted = target.format() != kFormat;
    QImage to = converted ? target.convertToFormat(kFormat) : QImage();
    QImage& into = converted ? to : target;
    for (const FlipColumn& c : flipFrameColumns(width, height, angle, direction))
        drawColumn(from, c.sourceX, height, into, c.left, c.inset, height - 2 * c.inset);
    if (converted) target = to.convertToFormat(target.format());
}

void playFlipAnimation(Window& window, bool direction, int width, int height) {
    if (width < 1 || height < 1) return;
    // presentFrame returning false, as when a later flip takes the window's frames, ends this flip
    // without endFrames.
    std::uint64_t ticket = window.startFrames();
    QImage source = window.capture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    // A later flip of the same window takes its frames over: this one stops.
    auto present = [&](int angle, bool towards) {
        frame.fill(Qt::transparent);
        drawFlipFrame(source, width, height, angle, towards, frame);
        return window.presentFrame(frame, ticket);
    };
    // Angles 1, 11, ..., 91 turn one way, then 100, 90, ..., 10 turn back; angles past 90 give no
    // columns, so those frames stay transparent.
    for (int angle = 1; angle <= 100; angle += 10)
        if (!present(angle, direction)) return;
    for (int angle = 100; angle >= 1; angle -= 10)
        if (!present(angle, !direction)) return;
    window.endFrames(ticket);
}

}  // namespace vd::ui
