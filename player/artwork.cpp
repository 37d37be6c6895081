/*
 * Draws the player's icons, buttons, panels and backgrounds as vector pictures of fixed pixel
 * size, each built by a lambda handed to ui::drawPicture. Shared helpers draw into a box given in
 * the picture's coordinates and leave whatever pen and brush they last set, so callers set them
 * again before drawing more; the round button relies on this to hand over a white brush. Transport
 * images are cached in a mutex-guarded map, and the open button and album pictures in
 * function-local statics drawn on first use; every other function draws anew on each call.
 */
#include "player/artwork.h"

#include "platform/ui/painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace vd::artwork {

namespace {

using ui::Painter;
using ui::Path;
using ui::Pen;
using ui::RectF;
using ui::Rgba;
using ui::rgba;

const Rgba kWhite = rgba(255, 255, 255);

// The square of side 2*radius centred on (x, y); around(9.5, 8.5, 2) gives {7.5, 6.5, 4, 4}.
RectF around(double x, double y, double radius) { return RectF{x - radius, y - radius, 2 * radius, 2 * radius}; }

// Sizes follow the box height only; the width just centres the shape. For a 40x24 box the arc is
// {9.2, 2, 21.6, 21.6}, and each 5.28x10.08 cup is centred on one end of the arc, starting one
// unit above the box's vertical centre.
void headphones(Painter& p, RectF box, Rgba colour) {
    p.setPen(Pen{colour, 2.5});
    p.setNoBrush();
    RectF arc{box.centreX() - box.height * 0.45, box.top + 2, box.height * 0.9, box.height * 0.9};
    p.drawArc(arc, 0, 180);
    p.setNoPen();
    p.setBrush(colour);
    double cupW = box.height * 0.22, cupH = box.height * 0.42;
    p.drawRoundedRect(RectF{arc.left - cupW / 2, box.centreY() - 1, cupW, cupH}, 2, 2);
    p.drawRoundedRect(RectF{arc.right() - cupW / 2, box.centreY() - 1, cupW, cupH}, 2, 2);
}

// A downward arrow onto a bar, with w half the box height. For a 40x24 box: a 4-wide shaft from y
// 3 to 13.8, a head from y 10.8 to its point at 19, and a 2-high bar at y 20.
void arrow(Painter& p, RectF box, Rgba colour) {
    p.setNoPen();
    p.setBrush(colour);
    double cx = box.centreX(), w = box.height * 0.5;
    p.drawRect(RectF{cx - w / 6, box.top + 3, w / 3, box.height * 0.45});
    Path head;
    head.moveTo(cx - w / 2, box.top + box.height * 0.45);
    head.lineTo(cx + w / 2, box.top + box.height * 0.45);
    head.lineTo(cx, box.bottom() - 5);
    head.close();
    p.drawPath(head);
    p.drawRect(RectF{cx - w / 2, box.bottom() - 4, w, 2});
}

// Two mirrored cubic lobes meet at the top dip and at the point s below the top. For a height of
// 24, s is 16.8, the top is 4.8 and the point lies at 21.6.
void heart(Painter& p, RectF box, Rgba colour) {
    double s = box.height * 0.7, cx = box.centreX(), top = box.top + box.height * 0.2;
    Path path;
    path.moveTo(cx, top + s * 0.3);
    path.cubicTo(cx - s * 0.1, top - s * 0.1, cx - s * 0.65, top, cx - s * 0.5, top + s * 0.45);
    path.lineTo(cx, top + s);
    path.lineTo(cx + s * 0.5, top + s * 0.45);
    path.cubicTo(cx + s * 0.65, top, cx + s * 0.1, top - s * 0.1, cx, top + s * 0.3);
    p.setNoPen();
    p.setBrush(colour);
    p.drawPath(path);
}

}  // namespace

// Numbers 1 to 6 pair a grey and a coloured version of three symbols on a 40x24 ground; 7 to 10
// have sizes of their own; any other number gives an empty Picture.
ui::Picture listIcon(int number) {
    const Rgba grey = rgba(150, 150, 150);
    const RectF box{0, 0, 40, 24};
    switch (number) {
    case 1: return ui::drawPicture(40, 24, [&](Painter& p) { headphones(p, box, grey); });
    case 2: return ui::drawPicture(40, 24, [&](Painter& p) { headphones(p, box, rgba(230, 176, 20)); });
    case 3: return ui::drawPicture(40, 24, [&](Painter& p) { arrow(p, box, grey); });
    case 4: return ui::drawPicture(40, 24, [&](Painter& p) { arrow(p, box, rgba(240, 100, 160)); });
    case 5: return ui::drawPicture(40, 24, [&](Painter& p) { heart(p, box, grey); });
    case 6: return ui::drawPicture(40, 24, [&](Painter& p) { heart(p, box, rgba(220, 30, 40)); });
    case 7:
        // The white dot's box centres on (7.5, 10.5), the same centre as the 13-wide disc, so it
        // sits in the middle.
        return ui::drawPicture(15, 22, [](Painter& p) {
            p.setNoPen();
            p.setBrush(rgba(245, 130, 20));
            p.drawEllipse(RectF{1, 4, 13, 13});
            p.setBrush(kWhite);
            p.drawEllipse(RectF{5.5, 8.5, 4, 4});
        });
    case 8:
        // A 28-wide disc centred at 14.5 in the 29-pixel square, with white headphones in a 21x20
        // box inside it.
        return ui::drawPicture(29, 29, [](Painter& p) {
            p.setNoPen();
            p.setBrush(rgba(70, 130, 200));
            p.drawEllipse(RectF{0.5, 0.5, 28, 28});
            headphones(p, RectF{4, 4, 21, 20}, kWhite);
        });
    case 9:
        return ui::drawPicture(26, 22, [](Painter& p) {
            p.setNoPen();
            p.setBrush(rgba(120, 190, 240));
            p.drawRoundedRect(RectF{5, 3, 16, 16}, 3, 3);
        });
    case 10:
        // A lid bar with a small handle above it, a rounded body below, and three light stripes at
        // x 8, 11 and 14.
        return ui::drawPicture(23, 23, [](Painter& p) {
            p.setNoPen();
            p.setBrush(rgba(110, 110, 110));
            p.drawRect(RectF{5, 5, 13, 2});
            p.drawRect(RectF{9, 3, 5, 2});
            p.drawRoundedRect(RectF{6, 8, 11, 12}, 1.5, 1.5);
            p.setBrush(rgba(230, 230, 230));
            for (int x : {8, 11, 14}) p.drawRect(RectF{static_cast<double>(x), 10, 1.2, 8});
        });
    default: return ui::Picture();
    }
}

namespace {

// The gradient's centre (24.5, 18) lies above the middle of the 49-pixel square, so the upper part
// is lightest; hovering switches to lighter colours. The painter ends with no pen and a white
// brush, so each caller's symbol drawn next comes out white and unoutlined.
void roundButton(Painter& p, bool hovered) {
    ui::RadialGradient g{{24.5, 18}, 30, {}};
    g.stops = {{0, hovered ? rgba(120, 200, 255) : rgba(90, 150, 220)},
               {1, hovered ? rgba(30, 110, 210) : rgba(30, 70, 150)}};
    p.setPen(Pen{rgba(255, 255, 255, 160), 1.5});
    p.setBrush(g);
    p.drawEllipse(RectF{1.5, 1.5, 46, 46});
    p.setNoPen();
    p.setBrush(kWhite);
}

// The apex sits at (right, midpoint of top and bottom), so the triangle points right when right >
// left and left when right < left; the play symbol 19..35 by 14..35 has its apex at (35, 24.5).
void triangle(Painter& p, double left, double right, double top, double bottom) {
    Path path;
    path.moveTo(left, top);
    path.lineTo(right, (top + bottom) / 2);
    path.lineTo(left, bottom);
    path.close();
    p.drawPath(path);
}

// A body polygon plus `waves` arcs of radius 3.5*i, all scaled and centred on (11, 9.5)*scale,
// each spanning 90 degrees from -45. At scale 1 the outer arc reaches x 18 in the 25-wide picture;
// at scale 2.1 it reaches 37.8 in the 53-wide one; zero waves leaves just the body.
void speaker(Painter& p, double scale, int waves) {
    const Rgba light = rgba(205, 208, 216);  // reads on the dark skin
    p.setNoPen();
    p.setBrush(light);
    Path body;
    body.moveTo(2 * scale, 7 * scale);
    body.lineTo(6 * scale, 7 * scale);
    body.lineTo(11 * scale, 2.5 * scale);
    body.lineTo(11 * scale, 16.5 * scale);
    body.lineTo(6 * scale, 12 * scale);
    body.lineTo(2 * scale, 12 * scale);
    body.close();
    p.drawPath(body);
    p.setPen(Pen{light, 1.6 * scale});
    p.setNoBrush();
    for (int i = 1; i <= waves; ++i) {
        double r = 3.5 * i * scale;
        p.drawArc(RectF{11 * scale - r, 9.5 * scale - r, 2 * r, 2 * r}, -45, 90);
    }
}

// Grey with no repeat; a dot in the loop for one song.
void repeatArrows(Painter& p, Transport which) {
    // Repeat1 and Repeat2 share the blue; only Repeat1 gets the dot, centred at (9.5, 8.5), the
    // middle of the loop {2, 4, 15, 9}.
    Rgba c = which == Transport::Repeat0 ? rgba(150, 150, 150) : rgba(40, 120, 220);
    p.setPen(Pen{c, 1.6});
    p.setNoBrush();
    p.drawRoundedRect(RectF{2, 4, 15, 9}, 3, 3);
    p.setNoPen();
    p.setBrush(c);
    // A right-pointing head on the loop's top edge at y 4.
    triangle(p, 12, 16, 1.5, 6.5);
    if (which == Transport::Repeat1) p.drawEllipse(around(9.5, 8.5, 2));
}

// Each normal and hovered pair shares one lambda that captures `which` to pick the button's
// colours; a value outside the enumerators falls through to an empty Picture.
ui::Picture drawTransport(Transport which) {
    using T = Transport;
    switch (which) {
    case T::Play:
    case T::PlayHovered:
        return ui::drawPicture(49, 49, [which](Painter& p) {
            roundButton(p, which == T::PlayHovered);
            triangle(p, 19, 35, 14, 35);
        });
    case T::Pause:
    case T::PauseHovered:
        return ui::drawPicture(49, 49, [which](Painter& p) {
            roundButton(p, which == T::PauseHovered);
            // Two 6-wide bars with a 5-unit gap span x 16 to 33, centred on 24.5.
            p.drawRect(RectF{16, 14, 6, 21});
            p.drawRect(RectF{27, 14, 6, 21});
        });
    case T::Previous:
    case T::PreviousHovered:
        return ui::drawPicture(49, 49, [which](Painter& p) {
            roundButton(p, which == T::PreviousHovered);
            // A left-pointing triangle whose apex at x 17 meets the bar spanning 14 to 17.
            triangle(p, 33, 17, 16, 33);
            p.drawRect(RectF{14, 16, 3, 17});
        });
    case T::Next:
    case T::NextHovered:
        return ui::drawPicture(49, 49, [which](Painter& p) {
            roundButton(p, which == T::NextHovered);
            // The mirror of the previous button: the apex at x 32 meets the bar spanning 32 to 35.
            triangle(p, 16, 32, 16, 33);
            p.drawRect(RectF{32, 16, 3, 17});
        });
    case T::Repeat0:
    case T::Repeat1:
    case T::Repeat2: return ui::drawPicture(19, 17, [which](Painter& p) { repeatArrows(p, which); });
    case T::Volume: return ui::drawPicture(25, 19, [](Painter& p) { speaker(p, 1.0, 2); });
    // The low level draws the speaker body with no waves.
    case T::VolumeLow: return ui::drawPicture(53, 41, [](Painter& p) { speaker(p, 2.1, 0); });
    case T::VolumeMedium: return ui::drawPicture(53, 41, [](Painter& p) { speaker(p, 2.1, 1); });
    case T::VolumeHigh: return ui::drawPicture(53, 41, [](Painter& p) { speaker(p, 2.1, 2); });
    case T::Waiting:
        // One closed path forms both halves of the glass, crossing at (7.5, 10).
        return ui::drawPicture(15, 20, [](Painter& p) {
            p.setPen(Pen{rgba(90, 90, 90), 1.5});
            p.setBrush(rgba(240, 200, 90));
            Path glass;
            glass.moveTo(2, 2);
            glass.lineTo(13, 2);
            glass.lineTo(7.5, 10);
            glass.lineTo(13, 18);
            glass.lineTo(2, 18);
            glass.lineTo(7.5, 10);
            glass.close();
            p.drawPath(glass);
        });
    }
    return ui::Picture();
}

// A folder body with its tab and a white plus centred at (13, 13): the vertical bar spans x
// 12..14, the horizontal one y 12..14.
ui::Picture drawOpenButton(bool hovered) {
    return ui::drawPicture(26, 22, [hovered](Painter& p) {
        p.setNoPen();
        p.setBrush(hovered ? rgba(255, 170, 40) : rgba(200, 200, 200));
        p.drawRoundedRect(RectF{2, 6, 22, 14}, 2, 2);
        p.drawRoundedRect(RectF{2, 3, 10, 5}, 1.5, 1.5);
        p.setBrush(kWhite);
        p.drawRect(RectF{12, 9, 2, 8});
        p.drawRect(RectF{9, 12, 8, 2});
    });
}

// A sky from top to bottom, the whole picture high.
ui::LinearGradient sky(Rgba top, Rgba bottom) { return ui::LinearGradient{{0, 0}, {0, 183}, {{0, top}, {1, bottom}}}; }

}  // namespace

// The transport's pictures change on every hover and toggle: draw each once.
ui::Picture transport(Transport which) {
    // The lock covers both the lookup and the first drawing, so two callers never insert the same
    // key at once; requests for other values wait while one is drawn.
    static std::mutex lock;
    static std::map<Transport, ui::Picture> drawn;
    std::lock_guard guard(lock);
    auto it = drawn.find(which);
    if (it == drawn.end()) it = drawn.emplace(which, drawTransport(which)).first;
    return it->second;
}

ui::Picture trayIcon() {
    return ui::drawPicture(32, 32, [](Painter& p) {
        p.setNoPen();
        // The gradient runs diagonally from the top-left corner to the bottom-right one.
        p.setBrush(ui::LinearGradient{{0, 0}, {32, 32}, {{0, rgba(60, 140, 230)}, {1, rgba(120, 60, 200)}}});
        p.drawEllipse(RectF{1, 1, 30, 30});
        headphones(p, RectF{5, 5, 22, 20}, kWhite);
    });
}

ui::Picture openButton(bool hovered) {
    // Both statics are drawn on the first call, whatever `hovered` is.
    static const ui::Picture normal = drawOpenButton(false);
    static const ui::Picture lit = drawOpenButton(true);
    return hovered ? lit : normal;
}

// Three lines at y 4, 8 and 12, and a small down-pointing triangle to their right.
ui::Picture playlistMenuButton() {
    return ui::drawPicture(24, 18, [](Painter& p) {
        p.setNoPen();
        p.setBrush(rgba(200, 200, 200));
        for (double y : {4.0, 8.0, 12.0}) p.drawRect(RectF{3, y, 11, 2});
        ui::Path arrow;
        arrow.moveTo(16, 7);
        arrow.lineTo(22, 7);
        arrow.lineTo(19, 11);
        arrow.close();
        p.drawPath(arrow);
    });
}

namespace {

// A rounded 313x31 bar set at (1, 2) in the 315x35 page pictures.
void pageBar(Painter& p, Rgba ground) {
    p.setNoPen();
    p.setBrush(ground);
    p.drawRoundedRect(RectF{1, 2, 313, 31}, 4, 4);
}

// A left-pointing triangle 12 wide with its apex at x, centred on y 17.5, the middle of the
// 35-high picture.
void leftArrow(Painter& p, double x, Rgba colour) {
    p.setBrush(colour);
    Path arrow;
    arrow.moveTo(x, 17.5);
    arrow.lineTo(x + 12, 9);
    arrow.lineTo(x + 12, 26);
    arrow.close();
    p.drawPath(arrow);
}

}  // namespace

ui::Picture pageButton(bool next) {
    return ui::drawPicture(315, 35, [next](Painter& p) {
        pageBar(p, rgba(52, 60, 80));
        p.setPen(Pen{rgba(232, 232, 236), 1});
        p.drawText(RectF{0, 0, 315, 35}, next ? "下一页 ▶" : "◀ 上一页", 16);
    });
}

ui::Picture listNamePicture(int list) {
    static const char* const kNames[] = {"最强音", "现场串烧", "慢摇", "中文", "英文"};
    // A list outside 1 to 5 gets an empty name but still draws the bar and arrow.
    std::string name = list >= 1 && list <= 5 ? kNames[list - 1] : "";
    return ui::drawPicture(315, 35, [name](Painter& p) {
        pageBar(p, rgba(214, 218, 228));
        p.setPen(Pen{rgba(40, 46, 60), 1});
        // The text box ends at 280, clear of the arrow drawn from 288 to 300.
        p.drawText(RectF{0, 0, 280, 35}, name, 16, true);
        p.setNoPen();
        leftArrow(p, 288, rgba(140, 140, 140));
    });
}

ui::Picture lastPagePicture() {
    return ui::drawPicture(315, 35, [](Painter& p) {
        pageBar(p, rgba(44, 50, 66));
        p.setPen(Pen{rgba(140, 140, 140), 1});
        p.drawText(RectF{0, 0, 315, 35}, "末页", 16, true);
    });
}

// The frame is inset by half its 1.5 pen so the whole stroke lands inside the picture; a 3-high
// blue rule sits at y 40 with 20-unit margins on both sides.
ui::Picture accountPanel(int width, int height) {
    return ui::drawPicture(width, height, [width, height](Painter& p) {
        p.setPen(Pen{rgba(90, 110, 150), 1.5});
        p.setBrush(ui::LinearGradient{
            {0, 0}, {0, static_cast<double>(height)}, {{0, rgba(44, 52, 72)}, {1, rgba(26, 30, 42)}}});
        p.drawRect(RectF{0.75, 0.75, width - 1.5, height - 1.5});  // square: a board has no see-through corners
        p.setNoPen();
        p.setBrush(rgba(58, 123, 213));
        p.drawRoundedRect(RectF{20, 40, width - 40.0, 3}, 1.5, 1.5);
    });
}

namespace {

// The same framed gradient ground as the account panel, with a gold, left-aligned title whose box
// stops 44 units short of the right edge.
void captionedPanel(Painter& p, int width, int height, const std::string& title) {
    p.setPen(Pen{rgba(90, 110, 150), 1.5});
    p.setBrush(
        ui::LinearGradient{{0, 0}, {0, static_cast<double>(height)}, {{0, rgba(44, 52, 72)}, {1, rgba(26, 30, 42)}}});
    p.drawRect(RectF{0.75, 0.75, width - 1.5, height - 1.5});
    p.setPen(Pen{rgba(240, 192, 64), 1});
    p.drawText(RectF{16, 6, width - 60.0, 26}, title, 16, true, Painter::Align::Left);
}

// Each caption gets a fixed 200x20 box at size 13, so a longer text does not fit it.
void caption(Painter& p, double x, double y, const std::string& text) {
    p.setPen(Pen{rgba(200, 204, 214), 1});
    p.drawText(RectF{x, y, 200, 20}, text, 13, false, Painter::Align::Left);
}

}  // namespace

ui::Picture purchasePanel() {
    return ui::drawPicture(390, 250, [](Painter& p) {
        captionedPanel(p, 390, 250, "购买歌曲");
        // A footer band under the panel's last line, where its check box stands.
        p.fillRect(RectF{1.5, 229, 387, 19.5}, rgba(50, 58, 78));
        p.fillRect(RectF{1.5, 228, 387, 1}, rgba(90, 110, 150));
        // Four labels in one column at x 40.
        caption(p, 40, 56, "歌曲名称：");
        caption(p, 40, 85, "所需DJ币：");
        caption(p, 40, 117, "拥有DJ币：");
        caption(p, 40, 150, "剩余DJ币：");
    });
}

ui::Picture topUpPanel() {
    return ui::drawPicture(500, 300, [](Painter& p) {
        captionedPanel(p, 500, 300, "DJ币充值");
        // Two columns of offers, at x 72 and 295.
        caption(p, 72, 116, "10个DJ币（1元）");
        caption(p, 295, 116, "100个DJ币（10元）");
        caption(p, 72, 153, "300个DJ币（30元）");
    });
}

// Blue when logged in, yellow when not, with a white head and shoulders on both.
ui::Picture avatar(bool loggedIn) {
    return ui::drawPicture(60, 69, [loggedIn](Painter& p) {
        p.setNoPen();
        p.setBrush(loggedIn ? rgba(60, 140, 220) : rgba(240, 200, 60));
        p.drawRoundedRect(RectF{0, 0, 60, 69}, 6, 6);
        p.setBrush(kWhite);
        p.drawEllipse(RectF{19, 12, 22, 24});
        p.drawRoundedRect(RectF{9, 40, 42, 29}, 14, 14);
    });
}

namespace {

// The shared dark ground of both info panels, shaded top to bottom over the full height.
void infoGround(Painter& p, int width, int height) {
    p.fillRect(
        RectF{0, 0, static_cast<double>(width), static_cast<double>(height)},
        ui::LinearGradient{{0, 0}, {0, static_cast<double>(height)}, {{0, rgba(36, 41, 54)}, {1, rgba(29, 32, 41)}}});
}

}  // namespace

ui::Picture infoPanel(int width, int height) {
    return ui::drawPicture(width, height, [width, height](Painter& p) { infoGround(p, width, height); });
}

// Each field gets a band starting 4.5 left of its value box and reaching to f.right, with the
// caption right-aligned 5 units short of the band's end. A value {100, 20, 80, 18} with right 300
// gives the band {95.5, 18.5, 204, 20}.
ui::Picture captionedInfoPanel(int width, int height, const std::vector<FieldCaption>& fields) {
    return ui::drawPicture(width, height, [&](Painter& p) {
        infoGround(p, width, height);
        for (const FieldCaption& f : fields) {
            RectF band{f.value.left - 4.5, f.value.top - 1.5, f.right - f.value.left + 4.0, f.value.height + 2.0};
            p.setPen(Pen{rgba(62, 70, 92), 1});
            p.setBrush(rgba(42, 48, 64));
            p.drawRoundedRect(band, 4, 4);
            p.setPen(Pen{rgba(214, 190, 120), 1});  // 6:1 on the band
            p.drawText(RectF{band.left, band.top, band.width - 5, band.height}, f.caption, 12, false,
                       Painter::Align::Right);
        }
    });
}

ui::Picture levelBadge(int level) {
    // Out-of-range levels are clamped to 1..20, so at most 20 stars are drawn.
    level = std::clamp(level, 1, 20);
    return ui::drawPicture(110, 150, [level](Painter& p) {
        // From bronze through silver to gold as the level grows.
        double t = (level - 1) / 19.0;
        // Truncating mix: level 1 gives (176, 110, 60), level 20 gives (245, 200, 50), and level
        // 10 (t about 0.474) gives a red of 208.
        auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
        Rgba metal = rgba(mix(176, 245), mix(110, 200), mix(60, 50));
        p.setPen(Pen{rgba(255, 255, 255, 200), 2});
        p.setBrush(ui::LinearGradient{{0, 0}, {0, 150}, {{0, metal}, {1, rgba(mix(90, 150), mix(55, 110), 30)}}});
        Path shield;
        shield.moveTo(8, 6);
        shield.lineTo(92, 6);
        shield.lineTo(92, 64);
        shield.cubicTo(92, 88, 66, 104, 50, 112);
        shield.cubicTo(34, 104, 8, 88, 8, 64);
        shield.close();
        p.drawPath(shield);
        p.setNoPen();
        p.setBrush(kWhite);
        for (int i = 0; i < level; ++i) {
            // Five stars to a row, 15 apart, with rows 17 apart; level 20 fills four rows from y
            // 20 to 71, inside the shield's straight sides which run down to 64.
            double x = 20 + (i % 5) * 15, y = 20 + (i / 5) * 17;
            Path star;
            for (int k = 0; k < 10; ++k) {
                // Ten points alternate between outer radius 5.5 and inner radius 2.4, 36 degrees
                // apart, starting straight up at y - 5.5, which makes a five-pointed star.
                double radius = k % 2 == 0 ? 5.5 : 2.4;
                double angle = -M_PI / 2 + k * M_PI / 5;
                double px = x + radius * std::cos(angle), py = y + radius * std::sin(angle);
                if (k == 0) star.moveTo(px, py);
                else star.lineTo(px, py);
            }
            star.close();
            p.drawPath(star);
        }
    });
}

// The sky gradient spans 0 to 183, the whole picture height; the sun sits top right and three
// overlapping ellipses make the clouds.
ui::Picture dayPicture() {
    return ui::drawPicture(386, 183, [](Painter& p) {
        p.fillRect(RectF{0, 0, 386, 183}, sky(rgba(110, 180, 245), rgba(215, 238, 255)));
        p.setNoPen();
        p.setBrush(rgba(255, 210, 60));
        p.drawEllipse(RectF{300, 24, 50, 50});
        p.setBrush(rgba(255, 255, 255, 220));
        for (RectF cloud : {RectF{40, 120, 90, 30}, RectF{80, 105, 70, 35}, RectF{220, 135, 110, 28}})
            p.drawEllipse(cloud);
    });
}

// The crescent comes from a disc in the sky's top colour drawn over the moon, shifted 14 right and
// 6 up, so only the moon's left edge shows.
ui::Picture nightPicture() {
    return ui::drawPicture(386, 183, [](Painter& p) {
        const Rgba dusk = rgba(10, 16, 48);
        p.fillRect(RectF{0, 0, 386, 183}, sky(dusk, rgba(40, 50, 100)));
        p.setNoPen();
        p.setBrush(rgba(250, 245, 210));
        p.drawEllipse(RectF{290, 22, 46, 46});
        p.setBrush(dusk);
        p.drawEllipse(RectF{304, 16, 42, 42});
        p.setBrush(rgba(255, 255, 255, 200));
        for (ui::PointF star : {ui::PointF{40, 30}, ui::PointF{120, 60}, ui::PointF{200, 25}, ui::PointF{250, 90},
                                ui::PointF{70, 110}, ui::PointF{350, 130}})
            p.drawEllipse(around(star.x, star.y, 1.5));
    });
}

// Top and bottom caps, a translucent glass narrowing to a neck between x 30 and 34 at y 32, then
// opaque sand: a triangle above, a 2-wide stream from y 30 to 48, and a heap at the bottom.
ui::Picture hourglass() {
    return ui::drawPicture(64, 64, [](Painter& p) {
        p.fillRect(RectF{14, 4, 36, 4}, rgba(200, 204, 214));
        p.fillRect(RectF{14, 56, 36, 4}, rgba(200, 204, 214));
        p.setPen(Pen{rgba(200, 204, 214), 2});
        p.setBrush(rgba(240, 200, 90, 60));
        Path glass;
        glass.moveTo(20, 8);
        glass.lineTo(44, 8);
        glass.cubicTo(44, 22, 34, 28, 34, 32);
        glass.cubicTo(34, 36, 44, 42, 44, 56);
        glass.lineTo(20, 56);
        glass.cubicTo(20, 42, 30, 36, 30, 32);
        glass.cubicTo(30, 28, 20, 22, 20, 8);
        glass.close();
        p.drawPath(glass);
        // Sand running from the top half into the heap below.
        p.setNoPen();
        p.setBrush(rgba(240, 200, 90));
        Path sand;
        sand.moveTo(25, 18);
        sand.lineTo(39, 18);
        sand.lineTo(32, 30);
        sand.close();
        p.drawPath(sand);
        p.drawRect(RectF{31, 30, 2, 18});
        Path heap;
        heap.moveTo(22, 55);
        heap.cubicTo(24, 48, 40, 48, 42, 55);
        heap.close();
        p.drawPath(heap);
    });
}

// The album pictures are drawn once: an album opening asks for them each time.
ui::Picture albumAvatar() {
    // Drawn on the first call and kept for the life of the process.
    static const ui::Picture avatar = ui::drawPicture(120, 120, [](Painter& p) {
        p.setNoPen();
        p.setBrush(rgba(120, 128, 140));
        p.drawRect(RectF{0, 0, 120, 120});
        p.setBrush(rgba(225, 228, 232));
        p.drawEllipse(RectF{38, 18, 44, 48});
        p.drawRoundedRect(RectF{18, 74, 84, 46}, 26, 26);
    });
    return avatar;
}

namespace {

// A dark disc with groove rings from 0.45 of the radius, spaced 0.12 of the radius, while under
// 0.95; radius 110 gives rings at 49.5, 62.7, 75.9, 89.1 and 102.3. A red label of 0.3 the radius
// and a white centre hole follow.
void record(Painter& p, double cx, double cy, double radius) {
    p.setNoPen();
    p.setBrush(rgba(20, 20, 24));
    p.drawEllipse(around(cx, cy, radius));
    p.setNoBrush();
    p.setPen(Pen{rgba(70, 70, 80), 1});
    for (double r = radius * 0.45; r < radius * 0.95; r += radius * 0.12) p.drawEllipse(around(cx, cy, r));
    p.setNoPen();
    p.setBrush(rgba(220, 60, 70));
    p.drawEllipse(around(cx, cy, radius * 0.3));
    p.setBrush(kWhite);
    p.drawEllipse(around(cx, cy, radius * 0.05 + 1));
}

}  // namespace

ui::Picture albumBackground() {
    static const ui::Picture background = ui::drawPicture(556, 436, [](Painter& p) {
        p.fillRect(RectF{0, 0, 556, 436},
                   ui::LinearGradient{{0, 0}, {0, 436}, {{0, rgba(34, 38, 58)}, {1, rgba(12, 12, 20)}}});
        // Centred at (470, 380) with radius 110, the record reaches past the 556x436 edges, so
        // only its upper-left part shows.
        record(p, 470, 380, 110);
    });
    return background;
}

// The cover is scaled by the larger of the two ratios so it fills the whole ground, centred and
// cropped; a 300x300 cover scales by about 1.853 to 556x556 and starts at y -63. Without a cover
// only the fill and the overlay are drawn.
ui::Picture albumGround(const ui::Picture& cover) {
    constexpr double kWidth = 556, kHeight = 430;
    return ui::drawPicture(556, 430, [&cover](Painter& p) {
        p.fillRect(RectF{0, 0, kWidth, kHeight}, rgba(29, 32, 41));
        if (!cover.empty()) {
            double scale = std::max(kWidth / cover.width(), kHeight / cover.height());
            double w = cover.width() * scale, h = cover.height() * scale;
            p.drawImage(RectF{(kWidth - w) / 2, (kHeight - h) / 2, w, h}, cover);
        }
        // A dark overlay at alpha 205 dims whatever lies under it.
        p.fillRect(RectF{0, 0, kWidth, kHeight}, rgba(22, 25, 33, 205));
    });
}

// A flat top with two rounded bottom corners, outlined and filled in the panel colours.
ui::Picture collectTab() {
    return ui::drawPicture(32, 22, [](Painter& p) {
        Path tab;
        tab.moveTo(0.5, 0);
        tab.lineTo(31.5, 0);
        tab.lineTo(31.5, 15);
        tab.cubicTo(31.5, 19, 29, 21.5, 25, 21.5);
        tab.lineTo(7, 21.5);
        tab.cubicTo(3, 21.5, 0.5, 19, 0.5, 15);
        tab.close();
        p.setPen(Pen{rgba(90, 100, 124), 1});
        p.setBrush(rgba(42, 48, 64));
        p.drawPath(tab);
    });
}

ui::Picture relatedAlbum() {
    // The record is centred at x 50 with radius 24 and drawn after the 48-wide sleeve, so it
    // overlaps the sleeve and reaches x 74 in the 75-wide picture.
    static const ui::Picture related = ui::drawPicture(75, 59, [](Painter& p) {
        p.setNoPen();
        p.setBrush(rgba(58, 123, 213));
        p.drawRect(RectF{0, 0, 48, 59});
        record(p, 50, 29.5, 24);
    });
    return related;
}

}  // namespace vd::artwork
