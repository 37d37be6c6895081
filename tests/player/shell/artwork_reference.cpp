/*
 * Draws the reference pictures: numbered list icons, transport buttons, a tray icon, an open
 * button, and day and night scenes. Every picture goes through draw, which paints with
 * antialiasing on a transparent premultiplied image and hands it to ui::Picture as straight
 * ARGB32. The shape helpers paint into whatever box and colour they are given, so one shape serves
 * several sizes and states. Hovered and unhovered variants share their geometry and differ only in
 * colour.
 */
#include "tests/player/shell/artwork_reference.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace vd::test::artwork_reference {

using artwork::Transport;

namespace {

// The transparent fill leaves every unpainted pixel at alpha 0. The painter is ended before the
// conversion, so the image is no longer being painted when it is converted.
ui::Picture draw(int width, int height, const std::function<void(QPainter&)>& paint) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return ui::Picture(image.convertToFormat(QImage::Format_ARGB32));
}

// The band is the upper half of a circle 0.9 box-heights across; angles are in sixteenths of a
// degree. The cups are centred on that circle's left and right edges. For the 40×24 box the circle
// spans x 9.2 to 30.8, and each cup is 5.28 by 10.08.
void headphones(QPainter& p, QRectF box, QColor colour) {
    QPen band(colour, 2.5);
    p.setPen(band);
    p.setBrush(Qt::NoBrush);
    QRectF arc(box.center().x() - box.height() * 0.45, box.top() + 2, box.height() * 0.9, box.height() * 0.9);
    p.drawArc(arc, 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    double cupW = box.height() * 0.22, cupH = box.height() * 0.42;
    p.drawRoundedRect(QRectF(arc.left() - cupW / 2, box.center().y() - 1, cupW, cupH), 2, 2);
    p.drawRoundedRect(QRectF(arc.right() - cupW / 2, box.center().y() - 1, cupW, cupH), 2, 2);
}

// Draws a downward arrow. w is half the box height and the shaft is w/3 wide. The head runs from
// 45% of the height to 5 pixels above the bottom, with a 2-pixel bar below it. With height 24, w
// is 12, the shaft spans x 18 to 22, and the head's tip is at y 19.
void arrow(QPainter& p, QRectF box, QColor colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    double cx = box.center().x(), w = box.height() * 0.5;
    p.drawRect(QRectF(cx - w / 6, box.top() + 3, w / 3, box.height() * 0.45));
    QPainterPath head;
    head.moveTo(cx - w / 2, box.top() + box.height() * 0.45);
    head.lineTo(cx + w / 2, box.top() + box.height() * 0.45);
    head.lineTo(cx, box.bottom() - 5);
    head.closeSubpath();
    p.drawPath(head);
    p.drawRect(QRectF(cx - w / 2, box.bottom() - 4, w, 2));
}

// Two mirrored cubic lobes meet at the dip, 0.3 s below top, and straight lines run from them to
// the point at top + s, where s is 0.7 box-heights. For height 24, s is 16.8, top is 4.8 and the
// point lands at y 21.6.
void heart(QPainter& p, QRectF box, QColor colour) {
    double s = box.height() * 0.7, cx = box.center().x(), top = box.top() + box.height() * 0.2;
    QPainterPath path;
    path.moveTo(cx, top + s * 0.3);
    path.cubicTo(cx - s * 0.1, top - s * 0.1, cx - s * 0.65, top, cx - s * 0.5, top + s * 0.45);
    path.lineTo(cx, top + s);
    path.lineTo(cx + s * 0.5, top + s * 0.45);
    path.cubicTo(cx + s * 0.65, top, cx + s * 0.1, top - s * 0.1, cx, top + s * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

}  // namespace

// Numbers 1 to 6 are three shapes, each grey for the odd number and in its own colour for the even
// one. Numbers 7 to 10 have their own sizes, and any other number gives an empty picture.
ui::Picture listIcon(int number) {
    const QColor grey(150, 150, 150);
    switch (number) {
    case 1: return draw(40, 24, [&](QPainter& p) { headphones(p, QRectF(0, 0, 40, 24), grey); });
    case 2: return draw(40, 24, [](QPainter& p) { headphones(p, QRectF(0, 0, 40, 24), QColor(230, 176, 20)); });
    case 3: return draw(40, 24, [&](QPainter& p) { arrow(p, QRectF(0, 0, 40, 24), grey); });
    case 4: return draw(40, 24, [](QPainter& p) { arrow(p, QRectF(0, 0, 40, 24), QColor(240, 100, 160)); });
    case 5: return draw(40, 24, [&](QPainter& p) { heart(p, QRectF(0, 0, 40, 24), grey); });
    case 6: return draw(40, 24, [](QPainter& p) { heart(p, QRectF(0, 0, 40, 24), QColor(220, 30, 40)); });
    case 7:
        return draw(15, 22, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(245, 130, 20));
            p.drawEllipse(QRectF(1, 4, 13, 13));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(5.5, 8.5, 4, 4));
        });
    case 8:
        return draw(29, 29, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(70, 130, 200));
            p.drawEllipse(QRectF(0.5, 0.5, 28, 28));
            headphones(p, QRectF(4, 4, 21, 20), Qt::white);
        });
    case 9:
        return draw(26, 22, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 190, 240));
            p.drawRoundedRect(QRectF(5, 3, 16, 16), 3, 3);
        });
    case 10:
        return draw(23, 23, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(110, 110, 110));
            p.drawRect(QRectF(5, 5, 13, 2));
            p.drawRect(QRectF(9, 3, 5, 2));
            p.drawRoundedRect(QRectF(6, 8, 11, 12), 1.5, 1.5);
            p.setBrush(QColor(230, 230, 230));
            for (int x : {8, 11, 14}) p.drawRect(QRectF(x, 10, 1.2, 8));
        });
    default: return ui::Picture();
    }
}

namespace {

// Leaves the painter with no pen and a white brush, so whatever glyph the caller draws next is
// filled white.
void roundButton(QPainter& p, bool hovered) {
    QRadialGradient g(QPointF(24.5, 18), 30);
    g.setColorAt(0, hovered ? QColor(120, 200, 255) : QColor(90, 150, 220));
    g.setColorAt(1, hovered ? QColor(30, 110, 210) : QColor(30, 70, 150));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 46, 46));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
}

// The apex sits at x right, midway between top and bottom, so a right smaller than left points the
// triangle leftwards, as Previous uses it.
void triangle(QPainter& p, double left, double right, double top, double bottom) {
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(right, (top + bottom) / 2);
    path.lineTo(left, bottom);
    path.closeSubpath();
    p.drawPath(path);
}

// The body is laid out in unit coordinates multiplied by scale. Each wave is a 90° arc from -45°
// to 45° about (11, 9.5)·scale, with radius 3.5·i·scale. Volume at scale 1 draws radii 3.5 and 7;
// VolumeLow draws no wave.
void speaker(QPainter& p, double scale, int waves) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 208, 216));
    QPainterPath body;
    body.moveTo(2 * scale, 7 * scale);
    body.lineTo(6 * scale, 7 * scale);
    body.lineTo(11 * scale, 2.5 * scale);
    body.lineTo(11 * scale, 16.5 * scale);
    body.lineTo(6 * scale, 12 * scale);
    body.lineTo(2 * scale, 12 * scale);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(QPen(QColor(205, 208, 216), 1.6 * scale));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= waves; ++i) {
        double r = 3.5 * i * scale;
        p.drawArc(QRectF(11 * scale - r, 9.5 * scale - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
    }
}

// Mode 0 is grey and any other mode is blue. Mode 1 adds the dot, so mode 2 differs from mode 0
// only in colour.
void repeatArrows(QPainter& p, int mode) {
    QColor c = mode == 0 ? QColor(150, 150, 150) : QColor(40, 120, 220);
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 4, 15, 9), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    triangle(p, 12, 16, 1.5, 6.5);
    if (mode == 1) p.drawEllipse(QPointF(9.5, 8.5), 2, 2);
}

}  // namespace

// Each enumerator listed gets a picture; a value outside them falls through to the empty picture
// at the end.
static ui::Picture drawTransport(Transport which) {
    using T = Transport;
    switch (which) {
    case T::Play:
    case T::PlayHovered:
        return draw(49, 49, [which](QPainter& p) {
            roundButton(p, which == T::PlayHovered);
            triangle(p, 19, 35, 14, 35);
        });
    case T::Pause:
    case T::PauseHovered:
        return draw(49, 49, [which](QPainter& p) {
            roundButton(p, which == T::PauseHovered);
            p.drawRect(QRectF(16, 14, 6, 21));
            p.drawRect(QRectF(27, 14, 6, 21));
        });
    case T::Previous:
    case T::PreviousHovered:
        return draw(49, 49, [which](QPainter& p) {
            roundButton(p, which == T::PreviousHovered);
            // Previous is Next mirrored: a left-pointing triangle with its bar on the left.
            triangle(p, 33, 17, 16, 33);
            p.drawRect(QRectF(14, 16, 3, 17));
        });
    case T::Next:
    case T::NextHovered:
        return draw(49, 49, [which](QPainter& p) {
            roundButton(p, which == T::NextHovered);
            triangle(p, 16, 32, 16, 33);
            p.drawRect(QRectF(32, 16, 3, 17));
        });
    case T::Repeat0: return draw(19, 17, [](QPainter& p) { repeatArrows(p, 0); });
    case T::Repeat1: return draw(19, 17, [](QPainter& p) { repeatArrows(p, 1); });
    case T::Repeat2: return draw(19, 17, [](QPainter& p) { repeatArrows(p, 2); });
    case T::Volume: return draw(25, 19, [](QPainter& p) { speaker(p, 1.0, 2); });
    // The three large volume pictures share one body at scale 2.1 and differ only in wave count,
    // from 0 to 2.
    case T::VolumeLow: return draw(53, 41, [](QPainter& p) { speaker(p, 2.1, 0); });
    case T::VolumeMedium: return draw(53, 41, [](QPainter& p) { speaker(p, 2.1, 1); });
    case T::VolumeHigh: return draw(53, 41, [](QPainter& p) { speaker(p, 2.1, 2); });
    case T::Waiting:
        return draw(15, 20, [](QPainter& p) {
            p.setPen(QPen(QColor(90, 90, 90), 1.5));
            p.setBrush(QColor(240, 200, 90));
            // The path crosses itself at (7.5, 10), giving two triangles that touch at their tips.
            QPainterPath glass;
            glass.moveTo(2, 2);
            glass.lineTo(13, 2);
            glass.lineTo(7.5, 10);
            glass.lineTo(13, 18);
            glass.lineTo(2, 18);
            glass.lineTo(7.5, 10);
            glass.closeSubpath();
            p.drawPath(glass);
        });
    }
    return ui::Picture();
}

ui::Picture transport(Transport which) { return drawTransport(which); }

ui::Picture trayIcon() {
    // A disc with a diagonal blue-to-purple gradient, with the headphones shape drawn in white on
    // top.
    return draw(32, 32, [](QPainter& p) {
        QLinearGradient g(0, 0, 32, 32);
        g.setColorAt(0, QColor(60, 140, 230));
        g.setColorAt(1, QColor(120, 60, 200));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(1, 1, 30, 30));
        headphones(p, QRectF(5, 5, 22, 20), Qt::white);
    });
}

static ui::Picture drawOpenButton(bool hovered) {
    // Hovered changes only the fill colour. The two white bars cross at the body's centre, (13,
    // 13), to form a plus.
    return draw(26, 22, [hovered](QPainter& p) {
        QColor c = hovered ? QColor(255, 170, 40) : QColor(200, 200, 200);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(2, 6, 22, 14), 2, 2);
        p.drawRoundedRect(QRectF(2, 3, 10, 5), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(12, 9, 2, 8));
        p.drawRect(QRectF(9, 12, 8, 2));
    });
}

ui::Picture openButton(bool hovered) { return drawOpenButton(hovered); }

ui::Picture dayPicture() {
    return draw(386, 183, [](QPainter& p) {
        QLinearGradient sky(0, 0, 0, 183);
        sky.setColorAt(0, QColor(110, 180, 245));
        sky.setColorAt(1, QColor(215, 238, 255));
        p.fillRect(QRectF(0, 0, 386, 183), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 210, 60));
        p.drawEllipse(QRectF(300, 24, 50, 50));
        p.setBrush(QColor(255, 255, 255, 220));
        // The clouds are translucent, so where two overlap, the overlap shows whiter.
        for (QRectF cloud : {QRectF(40, 120, 90, 30), QRectF(80, 105, 70, 35), QRectF(220, 135, 110, 28)}) p.drawEllipse(cloud);
    });
}

ui::Picture nightPicture() {
    return draw(386, 183, [](QPainter& p) {
        QLinearGradient sky(0, 0, 0, 183);
        sky.setColorAt(0, QColor(10, 16, 48));
        sky.setColorAt(1, QColor(40, 50, 100));
        p.fillRect(QRectF(0, 0, 386, 183), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 245, 210));
        p.drawEllipse(QRectF(290, 22, 46, 46));
        // A second disc in the sky's top colour, shifted up and to the right, covers most of the
        // moon and leaves a crescent.
        p.setBrush(QColor(10, 16, 48));
        p.drawEllipse(QRectF(304, 16, 42, 42));
        p.setBrush(QColor(255, 255, 255, 200));
        for (QPointF star : {QPointF(40, 30), QPointF(120, 60), QPointF(200, 25), QPointF(250, 90), QPointF(70, 110), QPointF(350, 130)})
            p.drawEllipse(star, 1.5, 1.5);
    });
}

}  // namespace vd::test::artwork_reference
