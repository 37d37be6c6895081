/*
 * Builds the Step values that make up the artwork table's rows. Setter steps carry a pen or brush,
 * and shape steps carry bounds plus two optional numbers. Path steps are parsed from a short text
 * figure into a ui::Path. Every shape constructor goes through one helper, so bounds, first and
 * second are filled the same way everywhere. The gradient helpers only pack their arguments into
 * the UI layer's gradient types, which can then be used as brushes.
 */
#include "tests/player/shell/artwork_table.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vd::test::artwork_table {

namespace {

// Rectangles, ellipses and filled rectangles leave first and second at 0; only rounded rectangles
// and arcs give them a meaning.
Step shape(Step::Op op, double left, double top, double width, double height, double first = 0, double second = 0) {
    Step s{op};
    s.bounds = ui::RectF{left, top, width, height};
    s.first = first;
    s.second = second;
    return s;
}

// The next "x,y" of a figure.
ui::PointF point(std::istringstream& in) {
    // Reads one space-separated token and splits it at its first comma, so "12.5,7" gives x 12.5
    // and y 7. strtod stops at the comma, so the x part needs no separate copy.
    std::string text;
    in >> text;
    std::size_t comma = text.find(',');
    // When the stream has run out, the token is empty and has no comma. A command that is short of
    // points therefore throws here too.
    if (comma == std::string::npos) throw std::invalid_argument("a point without a comma: " + text);
    return ui::PointF{std::strtod(text.c_str(), nullptr), std::strtod(text.c_str() + comma + 1, nullptr)};
}

}  // namespace

Step pen(ui::Rgba colour, double width) {
    Step s{Step::Op::Pen};
    s.pen = ui::Pen{colour, width};
    return s;
}
Step noPen() { return Step{Step::Op::NoPen}; }
Step brush(const ui::Brush& brush) {
    Step s{Step::Op::Brush};
    s.brush = brush;
    return s;
}
Step noBrush() { return Step{Step::Op::NoBrush}; }

Step rect(double left, double top, double width, double height) {
    return shape(Step::Op::Rect, left, top, width, height);
}
Step roundedRect(double left, double top, double width, double height, double radiusX, double radiusY) {
    return shape(Step::Op::RoundedRect, left, top, width, height, radiusX, radiusY);
}
Step ellipse(double left, double top, double width, double height) {
    return shape(Step::Op::Ellipse, left, top, width, height);
}
Step arc(double left, double top, double width, double height, double startDegrees, double spanDegrees) {
    return shape(Step::Op::Arc, left, top, width, height, startDegrees, spanDegrees);
}
Step fillRect(double left, double top, double width, double height, const ui::Brush& brush) {
    Step s = shape(Step::Op::FillRect, left, top, width, height);
    s.brush = brush;
    return s;
}

// Reads one command token at a time, and each command pulls its own points. "M 0,0 L 4,0 L 4,4 Z"
// moves, draws two lines and closes. A "C" followed by fewer than three points, or any other
// letter (including lower case), throws invalid_argument.
Step path(std::string_view figure) {
    Step s{Step::Op::Path};
    std::istringstream in{std::string(figure)};
    std::string command;
    while (in >> command) {
        if (command == "M") {
            ui::PointF p = point(in);
            s.path.moveTo(p.x, p.y);
        } else if (command == "L") {
            ui::PointF p = point(in);
            s.path.lineTo(p.x, p.y);
        } else if (command == "C") {
            ui::PointF a = point(in), b = point(in), p = point(in);
            s.path.cubicTo(a.x, a.y, b.x, b.y, p.x, p.y);
        } else if (command == "Z") {
            s.path.close();
        } else {
            throw std::invalid_argument("an unknown figure command: " + command);
        }
    }
    return s;
}

// Gradient stops pass through unchanged. Their positions and colours are later set on the Qt
// gradient one by one.
ui::LinearGradient linear(double x1, double y1, double x2, double y2, std::vector<ui::GradientStop> stops) {
    return ui::LinearGradient{{x1, y1}, {x2, y2}, std::move(stops)};
}
ui::RadialGradient radial(double x, double y, double radius, std::vector<ui::GradientStop> stops) {
    return ui::RadialGradient{{x, y}, radius, std::move(stops)};
}

}  // namespace vd::test::artwork_table
