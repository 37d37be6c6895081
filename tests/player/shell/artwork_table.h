// The player's pictures written out as the painter calls that draw them, one
// row a picture: what each picture must look like. A changed icon changes its row.
#pragma once

#include "platform/ui/painter.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::test::artwork_table {

// One call on a painter.
struct Step {
    // What the painter is set to, then the shapes it draws with that.
    enum class Op { Pen, NoPen, Brush, NoBrush, Rect, RoundedRect, Ellipse, Arc, Path, FillRect };
    Op op;
    ui::RectF bounds{};
    double first = 0;   // a rounded rectangle's x radius; an arc's start in degrees
    double second = 0;  // a rounded rectangle's y radius; an arc's span in degrees
    ui::Pen pen{};
    ui::Brush brush{};
    ui::Path path{};
};

Step pen(ui::Rgba colour, double width);
Step noPen();
Step brush(const ui::Brush& brush);
Step noBrush();
Step rect(double left, double top, double width, double height);
Step roundedRect(double left, double top, double width, double height, double radiusX, double radiusY);
Step ellipse(double left, double top, double width, double height);
Step arc(double left, double top, double width, double height, double startDegrees, double spanDegrees);
// "M x,y", "L x,y", "C x1,y1 x2,y2 x,y" and "Z", separated by spaces.
Step path(std::string_view figure);
Step fillRect(double left, double top, double width, double height, const ui::Brush& brush);
ui::LinearGradient linear(double x1, double y1, double x2, double y2, std::vector<ui::GradientStop> stops);
ui::RadialGradient radial(double x, double y, double radius, std::vector<ui::GradientStop> stops);

struct Row {
    std::string name;
    std::function<ui::Picture()> product;  // the picture as the player draws it
    int width = 0;
    int height = 0;
    std::vector<Step> steps;
};

const std::vector<Row>& rows();

}  // namespace vd::test::artwork_table
