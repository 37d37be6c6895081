#include "platform/ui/controls/drawing_board.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace vd::ui {
namespace {

QRgb toQRgb(Colour c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }

void tile(QImage& canvas, const Picture& background) {
    if (background.empty()) {
        canvas.fill(Qt::white);
        return;
    }
    QPainter painter(&canvas);
    for (int y = 0; y < canvas.height(); y += background.height())
        for (int x = 0; x < canvas.width(); x += background.width()) painter.drawImage(x, y, background.image());
}

}  // namespace

DrawingBoard::DrawingBoard(Window& w, std::string name, Rect r) : BasicControl(w, std::move(name), r) {
    write([&](State& s) { fitCanvas(s); });
}

void DrawingBoard::fitCanvas(State& s) const {
    Rect r = rect();
    int width = std::max(r.width, 1);
    int height = std::max(r.height, 1);
    if (s.canvas.width() == width && s.canvas.height() == height) return;
    QImage fresh(width, height, QImage::Format_ARGB32);
    fresh.fill(Qt::white);
    if (!s.canvas.isNull()) {
        QPainter painter(&fresh);
        painter.drawImage(0, 0, s.canvas);
    }
    s.canvas = fresh;
}

void DrawingBoard::setBackground(Picture p) {
    write([&](State& s) { s.background = std::move(p); });
}

void DrawingBoard::clear() {
    write([&](State& s) {
        fitCanvas(s);
        tile(s.canvas, s.background);
    });
}

void DrawingBoard::line(int x1, int y1, int x2, int y2) {
    write([&](State& s) {
        fitCanvas(s);
        QRgb colour = toQRgb(s.pen);
        // Bresenham, leaving out the end point as the old drawing calls do.
        int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
        int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        int err = dx + dy;
        int x = x1, y = y1;
        while (!(x == x2 && y == y2)) {
            if (x >= 0 && y >= 0 && x < s.canvas.width() && y < s.canvas.height()) s.canvas.setPixel(x, y, colour);
            int e2 = 2 * err;
            if (e2 >= dy) err += dy, x += sx;
            if (e2 <= dx) err += dx, y += sy;
        }
    });
}

void DrawingBoard::fillRect(int left, int top, int right, int bottom) {
    write([&](State& s) {
        fitCanvas(s);
        QPainter painter(&s.canvas);
        painter.fillRect(QRect(left, top, right - left, bottom - top), QColor(toQRgb(s.pen)));
    });
}

void DrawingBoard::gradientFill(int left, int top, int right, int bottom, Colour c1, Colour c2) {
    write([&](State& s) {
        fitCanvas(s);
        int height = std::max(bottom - top, 1);
        for (int y = std::max(top, 0); y < std::min(bottom, s.canvas.height()); ++y) {
            double t = static_cast<double>(y - top) / height;
            auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
            QRgb c = qRgb(mix(redOf(c1), redOf(c2)), mix(greenOf(c1), greenOf(c2)), mix(blueOf(c1), blueOf(c2)));
            for (int x = std::max(left, 0); x < std::min(right, s.canvas.width()); ++x) s.canvas.setPixel(x, y, c);
        }
    });
}

void DrawingBoard::copyTo(DrawingBoard& target, int x, int y, Rect source) const {
    QImage part = read([&](const State& s) { return s.canvas.copy(source.left, source.top, source.width, source.height); });
    target.write([&](State& s) {
        target.fitCanvas(s);
        QPainter painter(&s.canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(x, y, part);
    });
}

void DrawingBoard::drawPicture(const Picture& picture, int x, int y) {
    if (picture.empty()) return;
    write([&](State& s) {
        fitCanvas(s);
        QPainter painter(&s.canvas);
        painter.drawImage(x, y, picture.image());
    });
}

Colour DrawingBoard::pixel(int x, int y) const {
    return read([&](const State& s) {
        if (x < 0 || y < 0 || x >= s.canvas.width() || y >= s.canvas.height()) return Colour{0};
        QRgb p = s.canvas.pixel(x, y);
        return rgb(qRed(p), qGreen(p), qBlue(p));
    });
}

}  // namespace vd::ui
