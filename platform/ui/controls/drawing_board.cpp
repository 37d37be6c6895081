#include "platform/ui/controls/drawing_board.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vd::ui {
namespace {

QRgb toQRgb(Colour c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }

// The board is opaque, so the view draws it with a plain copy and nothing behind it.
constexpr QImage::Format kFormat = QImage::Format_RGB32;

// Copies in place when the sizes match, so that no memory is taken for it. A
// picture the view still shares gets a fresh copy instead: writing into it would
// copy it first, only to overwrite that copy.
void copyInPlace(const QImage& from, QImage& to) {
    if (to.isDetached() && to.size() == from.size() && to.format() == from.format() &&
        to.bytesPerLine() == from.bytesPerLine())
        std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
    else to = from.copy();
}

void clearTo(DrawingBoardState& s) {
    // Laid out once per background and size, then copied.
    if (s.backdrop.size() != s.canvas.size()) {
        s.backdrop = QImage(s.canvas.size(), kFormat);
        s.backdrop.fill(Qt::white);
        if (!s.background.empty()) {
            QPainter painter(&s.backdrop);
            const bool tiled = s.fit == BoardBackground::Tiled;
            const int across = tiled ? s.backdrop.width() : 1, down = tiled ? s.backdrop.height() : 1;
            for (int y = 0; y < down; y += s.background.height())
                for (int x = 0; x < across; x += s.background.width()) painter.drawImage(x, y, s.background.image());
        }
    }
    copyInPlace(s.backdrop, s.canvas);
}

void lineOn(DrawingBoardState& s, int x1, int y1, int x2, int y2) {
    const QRgb colour = toQRgb(s.pen);
    const int width = s.canvas.width(), height = s.canvas.height();
    // Straight into the pixels: QImage::setPixel checks and detaches at every call.
    uchar* bits = s.canvas.bits();
    const qsizetype stride = s.canvas.bytesPerLine();
    // Bresenham, leaving out the end point as the old drawing calls do.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (!(x == x2 && y == y2)) {
        if (x >= 0 && y >= 0 && x < width && y < height) reinterpret_cast<QRgb*>(bits + y * stride)[x] = colour;
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

void gradientOn(DrawingBoardState& s, int left, int top, int right, int bottom, Colour c1, Colour c2) {
    int height = std::max(bottom - top, 1);
    for (int y = std::max(top, 0); y < std::min(bottom, s.canvas.height()); ++y) {
        double t = static_cast<double>(y - top) / height;
        auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
        QRgb c = qRgb(mix(redOf(c1), redOf(c2)), mix(greenOf(c1), greenOf(c2)), mix(blueOf(c1), blueOf(c2)));
        for (int x = std::max(left, 0); x < std::min(right, s.canvas.width()); ++x) s.canvas.setPixel(x, y, c);
    }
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
    QImage fresh(width, height, kFormat);
    fresh.fill(Qt::white);
    if (!s.canvas.isNull()) {
        QPainter painter(&fresh);
        painter.drawImage(0, 0, s.canvas);
    }
    s.canvas = fresh;
}

void DrawingBoard::beginSteps(State& s) const {
    fitCanvas(s);
    // Drawn on the other buffer: the one shown, which the view may still share, is
    // never written, so no stroke has to copy it first.
    if (s.spare.size() != s.canvas.size()) s.spare = QImage(s.canvas.size(), kFormat);
    std::swap(s.canvas, s.spare);
}

bool DrawingBoard::endSteps(State& s, bool drawn) {
    bool changed = drawn && std::memcmp(s.canvas.constBits(), s.spare.constBits(),
                                        static_cast<std::size_t>(s.canvas.sizeInBytes())) != 0;
    // Unchanged, the picture the view holds stays the one shown.
    if (!changed) std::swap(s.canvas, s.spare);
    return changed;
}

void DrawingBoard::Steps::takeOver() {
    if (!drawn_) copyInPlace(s_.spare, s_.canvas);
    drawn_ = true;
}

void DrawingBoard::setBackground(Picture p, BoardBackground fit) {
    write([&](State& s) {
        s.background = std::move(p);
        s.fit = fit;
        s.backdrop = QImage();
    });
}

void DrawingBoard::clear() {
    write([&](State& s) {
        fitCanvas(s);
        clearTo(s);
    });
}

void DrawingBoard::line(int x1, int y1, int x2, int y2) {
    write([&](State& s) {
        fitCanvas(s);
        lineOn(s, x1, y1, x2, y2);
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
        gradientOn(s, left, top, right, bottom, c1, c2);
    });
}

void DrawingBoard::copyTo(DrawingBoard& target, int x, int y, Rect source) const {
    QImage part =
        read([&](const State& s) { return s.canvas.copy(source.left, source.top, source.width, source.height); });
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

void DrawingBoard::Steps::clear() {
    clearTo(s_);
    drawn_ = true;
}

void DrawingBoard::Steps::line(int x1, int y1, int x2, int y2) {
    takeOver();
    lineOn(s_, x1, y1, x2, y2);
}

void DrawingBoard::Steps::gradientFill(int left, int top, int right, int bottom, Colour c1, Colour c2) {
    takeOver();
    gradientOn(s_, left, top, right, bottom, c1, c2);
}

}  // namespace vd::ui
