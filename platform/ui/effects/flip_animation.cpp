#include "platform/ui/effects/flip_animation.h"

#include "platform/ui/window.h"

#include <QPainter>

#include <cmath>

namespace vd::ui {
namespace {

constexpr double kPi = 3.1415926535;

double radians(int angle) { return angle * kPi / 180; }

}  // namespace

int flipVisibleWidth(int width, int angle) {
    return static_cast<int>(std::trunc(width * std::cos(radians(angle))));
}

std::vector<FlipColumn> flipFrameColumns(int width, int height, int angle, bool direction) {
    std::vector<FlipColumn> columns;
    int visible = flipVisibleWidth(width, angle);
    if (visible < 1) return columns;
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
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const FlipColumn& c : flipFrameColumns(width, height, angle, direction))
        painter.drawImage(QRectF(c.left, c.inset, 1, height - 2 * c.inset), source, QRectF(c.sourceX, 0, 1, height));
}

void playFlipAnimation(Window& window, bool direction, int width, int height) {
    if (width < 1 || height < 1) return;
    QImage source = window.capture();
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    auto present = [&](int angle, bool towards) {
        frame.fill(Qt::transparent);
        drawFlipFrame(source, width, height, angle, towards, frame);
        window.presentFrame(frame);
    };
    for (int angle = 1; angle <= 100; angle += 10) present(angle, direction);
    for (int angle = 100; angle >= 1; angle -= 10) present(angle, !direction);
    window.endFrames();
}

}  // namespace vd::ui
