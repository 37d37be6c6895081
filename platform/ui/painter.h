// Drawing pictures in the UI layer's own terms: shapes and paths filled with a
// brush and outlined with a pen, anti-aliased, onto a transparent picture.
#pragma once

#include "platform/ui/types.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

class QPainter;

namespace vd::ui {

// A colour with opacity (0 transparent .. 255 opaque), for drawing.
struct Rgba {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool operator==(const Rgba&) const = default;
};
constexpr Rgba rgba(int r, int g, int b, int a = 255) { return Rgba{r, g, b, a}; }
constexpr Rgba opaque(Colour c) { return Rgba{redOf(c), greenOf(c), blueOf(c), 255}; }

struct PointF {
    double x = 0;
    double y = 0;
};

struct RectF {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
    double centreX() const { return left + width / 2; }
    double centreY() const { return top + height / 2; }
};

struct Pen {
    Rgba colour;
    double width = 1;
};

// A colour at a position 0 .. 1 along a gradient.
struct GradientStop {
    double at = 0;
    Rgba colour;
};
struct LinearGradient {
    PointF from;
    PointF to;
    std::vector<GradientStop> stops;
};
// Centred on `centre`, which is also its focal point.
struct RadialGradient {
    PointF centre;
    double radius = 0;
    std::vector<GradientStop> stops;
};
using Brush = std::variant<Rgba, LinearGradient, RadialGradient>;

// A figure of straight and cubic segments.
class Path {
public:
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void cubicTo(double x1, double y1, double x2, double y2, double x, double y);
    // Joins the current figure's end to its start.
    void close();

    enum class Kind { Move, Line, Cubic, Close };
    struct Element {
        Kind kind;
        PointF points[3];
    };
    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
};

// Draws onto one picture. It starts with a black pen 1 wide and no brush; shapes
// are outlined with the pen and filled with the brush. Angles are in degrees,
// counter-clockwise from three o'clock.
class Painter {
public:
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void setPen(const Pen& pen);
    void setNoPen();
    void setBrush(const Brush& brush);
    void setNoBrush();

    void drawRect(const RectF& rect);
    void drawRoundedRect(const RectF& rect, double radiusX, double radiusY);
    void drawEllipse(const RectF& bounds);
    // The part of the ellipse in `bounds` from startDegrees, spanDegrees long; pen only.
    void drawArc(const RectF& bounds, double startDegrees, double spanDegrees);
    void drawPath(const Path& path);
    // Fills with `brush`, leaving out the pen and the current brush.
    void fillRect(const RectF& rect, const Brush& brush);
    // The picture scaled to `target`.
    void drawImage(const RectF& target, const Picture& picture);
    enum class Align { Left, Centre, Right };
    // One line of text in `rect`, centred vertically, `pixelSize` high, in the pen's colour.
    void drawText(const RectF& rect, const std::string& text, double pixelSize, bool bold = false,
                  Align align = Align::Centre);

private:
    friend Picture drawPicture(int width, int height, const std::function<void(Painter&)>& paint);
    explicit Painter(QPainter& painter) : painter_(painter) {}
    QPainter& painter_;
};

// A width x height picture, transparent until `paint` draws on it.
Picture drawPicture(int width, int height, const std::function<void(Painter&)>& paint);

}  // namespace vd::ui
