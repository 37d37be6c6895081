/*
 * Draws the download list's small icons as vector pictures. Private helpers each paint one shape,
 * with every coordinate a fraction of the side length s, and three public functions pick a helper,
 * a pixel size and colours. Every helper sets both its pen and its brush before drawing, so the
 * order in which helpers run on a painter does not change what they draw.
 */
#include "downloads/download_pictures.h"

#include "platform/ui/painter.h"

namespace vd::downloads {
namespace {

using ui::Painter;
using ui::Path;
using ui::Pen;
using ui::RectF;
using ui::Rgba;
using ui::rgba;

// Shared by the row and tool pictures; green and red are also the unlit colours of the Start and
// Delete tools.
const Rgba kGreen = rgba(40, 170, 60);
const Rgba kGrey = rgba(110, 110, 110);
const Rgba kRed = rgba(210, 40, 40);

// A filled shaft rectangle and a triangular head. With s = 15 the shaft spans x 5.7 to 9.3 and y
// 1.2 to about 7.95, and the head's base sits at y 7.5, so the two shapes overlap and leave no
// gap.
void downArrow(Painter& p, double s, Rgba colour) {
    p.setNoPen();
    p.setBrush(colour);
    p.drawRect(RectF{s * 0.38, s * 0.08, s * 0.24, s * 0.45});
    Path head;
    head.moveTo(s * 0.12, s * 0.5);
    head.lineTo(s * 0.88, s * 0.5);
    head.lineTo(s * 0.5, s * 0.92);
    head.close();
    p.drawPath(head);
}

// Two filled bars, each 0.2 s wide with a 0.2 s gap between them; with s = 16 they cover x 3.2 to
// 6.4 and 9.6 to 12.8.
void pauseBars(Painter& p, double s, Rgba colour) {
    p.setNoPen();
    p.setBrush(colour);
    p.drawRect(RectF{s * 0.2, s * 0.15, s * 0.2, s * 0.7});
    p.drawRect(RectF{s * 0.6, s * 0.15, s * 0.2, s * 0.7});
}

// Stroked, not filled: the two moveTo calls make two separate diagonal strokes, and the pen width
// scales with s.
void cross(Painter& p, double s, Rgba colour) {
    p.setPen(Pen{colour, s * 0.16});
    Path path;
    path.moveTo(s * 0.2, s * 0.2);
    path.lineTo(s * 0.8, s * 0.8);
    path.moveTo(s * 0.8, s * 0.2);
    path.lineTo(s * 0.2, s * 0.8);
    p.setNoBrush();
    p.drawPath(path);
}

// The pen width stays 1.2 at any size, and the circle is inset by 1 on each side so the stroke
// stays inside the s by s picture; the colour is always grey.
void clock(Painter& p, double s) {
    p.setPen(Pen{kGrey, 1.2});
    p.setBrush(rgba(255, 255, 255));
    p.drawEllipse(RectF{1, 1, s - 2, s - 2});
    Path hands;
    hands.moveTo(s / 2, s * 0.22);
    hands.lineTo(s / 2, s / 2);
    hands.lineTo(s * 0.72, s * 0.62);
    p.setNoBrush();
    p.drawPath(hands);
}

// Always green, unlike the other helpers, which take a colour.
void tick(Painter& p, double s) {
    p.setPen(Pen{kGreen, s * 0.16});
    p.setNoBrush();
    Path path;
    path.moveTo(s * 0.15, s * 0.55);
    path.lineTo(s * 0.42, s * 0.8);
    path.lineTo(s * 0.88, s * 0.22);
    p.drawPath(path);
}

void document(Painter& p, double s, Rgba colour) {
    p.setPen(Pen{colour, 1.5});
    p.setBrush(rgba(255, 255, 255));
    Path page;
    page.moveTo(s * 0.22, s * 0.08);
    page.lineTo(s * 0.6, s * 0.08);
    page.lineTo(s * 0.8, s * 0.28);
    page.lineTo(s * 0.8, s * 0.92);
    page.lineTo(s * 0.22, s * 0.92);
    page.close();
    p.drawPath(page);
}

// A filled play triangle pointing right, with no outline.
void triangle(Painter& p, double s, Rgba colour) {
    p.setNoPen();
    p.setBrush(colour);
    Path path;
    path.moveTo(s * 0.25, s * 0.12);
    path.lineTo(s * 0.85, s * 0.5);
    path.lineTo(s * 0.25, s * 0.88);
    path.close();
    p.drawPath(path);
}

// The folder's body and tab are two yellow rectangles outlined in the given colour. A
// right-pointing arrow is then drawn over them with a thicker pen, as an open path with no fill.
void folder(Painter& p, double s, Rgba colour) {
    p.setPen(Pen{colour, 1.2});
    p.setBrush(rgba(245, 200, 80));
    p.drawRect(RectF{s * 0.08, s * 0.3, s * 0.84, s * 0.58});
    p.drawRect(RectF{s * 0.08, s * 0.2, s * 0.34, s * 0.12});
    p.setPen(Pen{colour, 1.6});
    Path arrow;
    arrow.moveTo(s * 0.3, s * 0.6);
    arrow.lineTo(s * 0.7, s * 0.6);
    arrow.moveTo(s * 0.58, s * 0.48);
    arrow.lineTo(s * 0.7, s * 0.6);
    arrow.lineTo(s * 0.58, s * 0.72);
    p.setNoBrush();
    p.drawPath(arrow);
}

}  // namespace

// Any index outside 0 to 3, including 4 and negative values, falls to the green tick.
ui::Picture taskRowPicture(int index) {
    const double s = 15;
    return ui::drawPicture(15, 15, [&](Painter& p) {
        switch (index) {
        case 0: downArrow(p, s, kGreen); break;
        case 1: pauseBars(p, s, kGrey); break;
        case 2: clock(p, s); break;
        case 3: cross(p, s, kRed); break;
        default: tick(p, s); break;
        }
    });
}

ui::Picture toolPicture(Tool tool, bool lit) {
    const double s = 16;
    // When lit, every tool uses the blue. When unlit, Start stays green and Delete stays red, and
    // the rest are grey.
    Rgba colour = lit ? rgba(30, 120, 220) : kGrey;
    return ui::drawPicture(16, 16, [&](Painter& p) {
        switch (tool) {
        case Tool::New: document(p, s, colour); break;
        case Tool::Start: triangle(p, s, lit ? colour : kGreen); break;
        case Tool::Pause: pauseBars(p, s, colour); break;
        case Tool::Delete: cross(p, s, lit ? colour : kRed); break;
        case Tool::Folder: folder(p, s, colour); break;
        }
    });
}

// The 13-wide red disc is shifted right by 0.5 to centre it in the 14-wide picture; the white
// cross runs from 4.5 to 9.5 on both axes.
ui::Picture logOutSpot() {
    return ui::drawPicture(14, 13, [](Painter& p) {
        p.setNoPen();
        p.setBrush(kRed);
        p.drawEllipse(RectF{0.5, 0, 13, 13});
        p.setPen(Pen{rgba(255, 255, 255), 1.6});
        Path path;
        path.moveTo(4.5, 3.5);
        path.lineTo(9.5, 9.5);
        path.moveTo(9.5, 3.5);
        path.lineTo(4.5, 9.5);
        p.setNoBrush();
        p.drawPath(path);
    });
}

}  // namespace vd::downloads
