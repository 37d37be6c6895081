/*
 * Maps Painter and Path onto QPainter: each setter and draw call converts the layer's colours,
 * points, rectangles and brushes to Qt values and forwards them. A Path only records elements;
 * drawPath replays them into a QPainterPath. drawPicture owns the whole drawing: it makes a
 * transparent premultiplied image, hands an anti-aliased Painter to the callback, ends the
 * QPainter and only then turns the image into a Picture.
 */
#include "platform/ui/painter.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace vd::ui {
namespace {

// Channels pass through unchanged, so alpha 255 stays opaque.
QColor toQt(const Rgba& c) { return QColor(c.red, c.green, c.blue, c.alpha); }
QPointF toQt(const PointF& p) { return QPointF(p.x, p.y); }
QRectF toQt(const RectF& r) { return QRectF(r.left, r.top, r.width, r.height); }

void addStops(QGradient& g, const std::vector<GradientStop>& stops) {
    for (const GradientStop& s : stops) g.setColorAt(s.at, toQt(s.colour));
}

QBrush toQt(const Brush& brush) {
    struct Convert {
        QBrush operator()(const Rgba& c) const { return QBrush(toQt(c)); }
        QBrush operator()(const LinearGradient& l) const {
            QLinearGradient g(toQt(l.from), toQt(l.to));
            addStops(g, l.stops);
            return QBrush(g);
        }
        QBrush operator()(const RadialGradient& r) const {
            // Built from a centre and radius only, Qt puts the focal point at the centre, as
            // RadialGradient says.
            QRadialGradient g(toQt(r.centre), r.radius);
            addStops(g, r.stops);
            return QBrush(g);
        }
    };
    // std::visit calls the Convert overload for the type the variant holds, so each Brush becomes
    // a solid, linear or radial QBrush.
    return std::visit(Convert{}, brush);
}

// Qt counts angles in sixteenths of a degree.
int sixteenths(double degrees) { return static_cast<int>(std::lround(degrees * 16)); }

}  // namespace

// Points go into the element's fixed three slots; slots a kind does not use stay zero.
void Path::moveTo(double x, double y) { elements_.push_back({Kind::Move, {{x, y}}}); }
void Path::lineTo(double x, double y) { elements_.push_back({Kind::Line, {{x, y}}}); }
void Path::cubicTo(double x1, double y1, double x2, double y2, double x, double y) {
    // Control points come first and the end point last, the order drawPath reads back.
    elements_.push_back({Kind::Cubic, {{x1, y1}, {x2, y2}, {x, y}}});
}
void Path::close() { elements_.push_back({Kind::Close, {}}); }

void Painter::setPen(const Pen& pen) { painter_.setPen(QPen(toQt(pen.colour), pen.width)); }
void Painter::setNoPen() { painter_.setPen(Qt::NoPen); }
void Painter::setBrush(const Brush& brush) { painter_.setBrush(toQt(brush)); }
void Painter::setNoBrush() { painter_.setBrush(Qt::NoBrush); }

void Painter::drawRect(const RectF& rect) { painter_.drawRect(toQt(rect)); }
void Painter::drawRoundedRect(const RectF& rect, double radiusX, double radiusY) {
    painter_.drawRoundedRect(toQt(rect), radiusX, radiusY);
}
void Painter::drawEllipse(const RectF& bounds) { painter_.drawEllipse(toQt(bounds)); }
void Painter::drawArc(const RectF& bounds, double startDegrees, double spanDegrees) {
    // Degrees are rounded to sixteenths, so 10.2 degrees becomes lround(163.2) = 163.
    painter_.drawArc(toQt(bounds), sixteenths(startDegrees), sixteenths(spanDegrees));
}
void Painter::fillRect(const RectF& rect, const Brush& brush) { painter_.fillRect(toQt(rect), toQt(brush)); }

void Painter::drawPath(const Path& path) {
    QPainterPath q;
    for (const Path::Element& e : path.elements()) {
        switch (e.kind) {
        case Path::Kind::Move: q.moveTo(toQt(e.points[0])); break;
        case Path::Kind::Line: q.lineTo(toQt(e.points[0])); break;
        case Path::Kind::Cubic: q.cubicTo(toQt(e.points[0]), toQt(e.points[1]), toQt(e.points[2])); break;
        case Path::Kind::Close: q.closeSubpath(); break;
        }
    }
    painter_.drawPath(q);
}

void Painter::drawImage(const RectF& target, const Picture& picture) {
    // An empty picture draws nothing and leaves the painter's state alone.
    if (picture.empty()) return;
    // save and restore keep smooth scaling to this one image, so later drawing keeps the painter's
    // own hints.
    painter_.save();
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(toQt(target), picture.image());
    painter_.restore();
}

void Painter::drawText(const RectF& rect, const std::string& text, double pixelSize, bool bold, Align align) {
    // Fonts need a GUI application; without one (the model's own tests) no text is drawn.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QFont font = painter_.font();
    // Fractions are cut toward zero (12.9 gives 12), and any size below 1 becomes 1 pixel.
    font.setPixelSize(std::max(1, static_cast<int>(pixelSize)));
    font.setBold(bold);
    painter_.setFont(font);
    Qt::Alignment horizontal = align == Align::Left    ? Qt::AlignLeft
                               : align == Align::Right ? Qt::AlignRight
                                                       : Qt::AlignHCenter;
    // Text is always one line, centred vertically; only the horizontal alignment varies.
    painter_.drawText(toQt(rect), horizontal | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(text));
}

Picture drawPicture(int width, int height, const std::function<void(Painter&)>& paint) {
    // Painting happens on a premultiplied image, and the result is converted to plain ARGB32
    // before it becomes a Picture.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter qp(&image);
    qp.setRenderHint(QPainter::Antialiasing);
    Painter painter(qp);
    paint(painter);
    // The QPainter must be ended before the image is converted, so the copy holds the finished
    // drawing.
    qp.end();
    return Picture(image.convertToFormat(QImage::Format_ARGB32));
}

}  // namespace vd::ui
