/*
 * Checks the player's artwork against the table of painter steps in three ways. First, each
 * picture the player draws must equal its row drawn through the UI layer's painter. Second, that
 * painter must give the same pixels as the same steps drawn directly with QPainter. Third,
 * shifting one shape of a row by a pixel must change the result. difference compares two pictures
 * pixel by pixel, throughPainter and throughQPainter replay a row's steps on the two painters, and
 * nudged builds the shifted row.
 */
#include "player/artwork.h"
#include "tests/player/shell/artwork_table.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace vd;
namespace table = vd::test::artwork_table;
using table::Step;

// Empty when the two are the same picture; otherwise where and how they differ.
std::string difference(const ui::Picture& drawn, const ui::Picture& expected) {
    // An empty picture on either side is reported as a difference, so two empty pictures never
    // count as the same.
    if (drawn.empty() || expected.empty()) return "an empty picture";
    const QImage& a = drawn.image();
    const QImage& b = expected.image();
    if (a.size() != b.size())
        return "size " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " instead of " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    // Sizes and formats are checked first because raw pixel values are only comparable when both
    // match.
    if (a.format() != b.format()) return "another pixel format";
    int differing = 0;
    std::string first;
    // Every differing pixel is counted, but only the first in row order is described. The
    // post-increment builds the text just once, when the count goes from 0 to 1. Pixel values are
    // printed in hex.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                first = "first at (" + std::to_string(x) + ", " + std::to_string(y) +
                        "): " + QString::number(a.pixel(x, y), 16).toStdString() + " instead of " +
                        QString::number(b.pixel(x, y), 16).toStdString();
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ, " + first;
}

// A row drawn the product's way, through the UI layer's painter.
ui::Picture throughPainter(const table::Row& row) {
    // Steps run in table order on one painter, so a Pen or Brush step applies to every shape after
    // it until the next setter step.
    return ui::drawPicture(row.width, row.height, [&row](ui::Painter& p) {
        for (const Step& s : row.steps) {
            switch (s.op) {
            case Step::Op::Pen: p.setPen(s.pen); break;
            case Step::Op::NoPen: p.setNoPen(); break;
            case Step::Op::Brush: p.setBrush(s.brush); break;
            case Step::Op::NoBrush: p.setNoBrush(); break;
            case Step::Op::Rect: p.drawRect(s.bounds); break;
            case Step::Op::RoundedRect: p.drawRoundedRect(s.bounds, s.first, s.second); break;
            case Step::Op::Ellipse: p.drawEllipse(s.bounds); break;
            case Step::Op::Arc: p.drawArc(s.bounds, s.first, s.second); break;
            case Step::Op::Path: p.drawPath(s.path); break;
            case Step::Op::FillRect: p.fillRect(s.bounds, s.brush); break;
            }
        }
    });
}

// The same row drawn straight with QPainter, as the UI layer's painter promises to.
QColor qtColour(const ui::Rgba& c) { return QColor(c.red, c.green, c.blue, c.alpha); }

QBrush qtBrush(const ui::Brush& brush) {
    // A plain colour maps directly to a solid brush. Otherwise the brush must be a linear or
    // radial gradient; std::get throws bad_variant_access if it holds neither.
    if (const auto* colour = std::get_if<ui::Rgba>(&brush)) return QBrush(qtColour(*colour));
    auto stops = [](QGradient& g, const std::vector<ui::GradientStop>& list) {
        for (const ui::GradientStop& s : list) g.setColorAt(s.at, qtColour(s.colour));
    };
    if (const auto* l = std::get_if<ui::LinearGradient>(&brush)) {
        QLinearGradient g(l->from.x, l->from.y, l->to.x, l->to.y);
        stops(g, l->stops);
        return QBrush(g);
    }
    const auto& r = std::get<ui::RadialGradient>(brush);
    QRadialGradient g(QPointF(r.centre.x, r.centre.y), r.radius);
    stops(g, r.stops);
    return QBrush(g);
}

QPainterPath qtPath(const ui::Path& path) {
    QPainterPath q;
    for (const ui::Path::Element& e : path.elements()) {
        const ui::PointF* p = e.points;
        switch (e.kind) {
        case ui::Path::Kind::Move: q.moveTo(p[0].x, p[0].y); break;
        case ui::Path::Kind::Line: q.lineTo(p[0].x, p[0].y); break;
        case ui::Path::Kind::Cubic: q.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case ui::Path::Kind::Close: q.closeSubpath(); break;
        }
    }
    return q;
}

ui::Picture throughQPainter(const table::Row& row) {
    // Starts fully transparent so that only what the steps paint has any alpha. The paintedPixels
    // check depends on this.
    QImage image(row.width, row.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Antialiasing, a 1-pixel black pen and no brush form the starting state. Rows that draw
    // before setting a pen only match the UI painter while that painter starts the same way.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    for (const Step& s : row.steps) {
        QRectF bounds(s.bounds.left, s.bounds.top, s.bounds.width, s.bounds.height);
        switch (s.op) {
        case Step::Op::Pen: p.setPen(QPen(qtColour(s.pen.colour), s.pen.width)); break;
        case Step::Op::NoPen: p.setPen(Qt::NoPen); break;
        case Step::Op::Brush: p.setBrush(qtBrush(s.brush)); break;
        case Step::Op::NoBrush: p.setBrush(Qt::NoBrush); break;
        case Step::Op::Rect: p.drawRect(bounds); break;
        case Step::Op::RoundedRect: p.drawRoundedRect(bounds, s.first, s.second); break;
        case Step::Op::Ellipse: p.drawEllipse(bounds); break;
        // Qt counts angles in sixteenths of a degree.
        case Step::Op::Arc: p.drawArc(bounds, qRound(s.first * 16), qRound(s.second * 16)); break;
        case Step::Op::Path: p.drawPath(qtPath(s.path)); break;
        case Step::Op::FillRect: p.fillRect(bounds, qtBrush(s.brush)); break;
        }
    }
    // The painter must end before the image is converted. The result is returned as Format_ARGB32
    // because difference rejects pictures whose formats differ.
    p.end();
    return ui::Picture(image.convertToFormat(QImage::Format_ARGB32));
}

// Counts pixels whose alpha is non-zero. A row that paints nothing would produce two blank
// pictures that compare equal, and this count catches that case.
int paintedPixels(const ui::Picture& picture) {
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) painted += qAlpha(picture.image().pixel(x, y)) != 0;
    return painted;
}

// The row with its last shape one pixel to the right.
table::Row nudged(table::Row row) {
    // Walks backward from the last step and moves the first shape found, skipping setter steps. A
    // path has every point moved by 1 in x. Any other shape has bounds.left raised by 1, which
    // moves it without resizing it. A row without shapes comes back unchanged.
    for (auto s = row.steps.rbegin(); s != row.steps.rend(); ++s) {
        if (s->op == Step::Op::Path) {
            ui::Path moved;
            for (const ui::Path::Element& e : s->path.elements()) {
                const ui::PointF* p = e.points;
                switch (e.kind) {
                case ui::Path::Kind::Move: moved.moveTo(p[0].x + 1, p[0].y); break;
                case ui::Path::Kind::Line: moved.lineTo(p[0].x + 1, p[0].y); break;
                case ui::Path::Kind::Cubic:
                    moved.cubicTo(p[0].x + 1, p[0].y, p[1].x + 1, p[1].y, p[2].x + 1, p[2].y);
                    break;
                case ui::Path::Kind::Close: moved.close(); break;
                }
            }
            s->path = moved;
            return row;
        }
        // This relies on the order of Op: every value from Rect onward, FillRect included, is a
        // shape.
        if (s->op >= Step::Op::Rect) {  // a shape
            s->bounds.left += 1;
            return row;
        }
    }
    return row;
}

TEST(Artwork, EveryPictureIsDrawnAsItsRowOfTheTable) {
    for (const table::Row& row : table::rows())
        EXPECT_EQ(difference(row.product(), throughPainter(row)), "") << row.name;

    // Numbers 0 and 11 lie just outside the ten list icons and must give empty pictures.
    EXPECT_TRUE(artwork::listIcon(0).empty());
    EXPECT_TRUE(artwork::listIcon(11).empty());
}

TEST(Artwork, ThePainterDrawsEachRowAsQPainterDoesStraight) {
    for (const table::Row& row : table::rows()) {
        ui::Picture drawn = throughPainter(row);
        // Guards against a row that draws nothing. Such a row would pass the comparison against an
        // equally blank QPainter image.
        EXPECT_GT(paintedPixels(drawn), 0) << row.name;
        EXPECT_EQ(difference(drawn, throughQPainter(row)), "") << row.name;
    }
}

// What keeps the table worth its rows: a shape of any row one pixel off is seen.
TEST(Artwork, APictureOnePixelOffItsRowIsSeen) {
    // If nudging a shape left the picture unchanged, that shape's row could be wrong without any
    // test noticing.
    for (const table::Row& row : table::rows())
        EXPECT_NE(difference(row.product(), throughPainter(nudged(row))), "") << row.name;
}

}  // namespace
