/*
 * Tests the flip effect, which draws a picture as vertical columns squeezed towards one edge so it
 * looks turned by an angle. flipFrameColumns gives, for a width, height, angle and direction, each
 * drawn column's left position, source column and inset from top and bottom. drawFlipFrame paints
 * those columns into a frame, and playFlipAnimation presents a run of such frames to a window
 * under a frame token that a later flip replaces.
 */
#include "platform/ui/effects/flip_animation.h"

#include "platform/ui/window.h"
#include "tests/support/headless_loop.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

using namespace vd;
using namespace vd::ui;

TEST(FlipAnimation, FrameColumnsFollowTheAngle) {
    struct Case {
        int width;
        int angle;
        int visible;
        int deepestInset;
    };
    // At 90 degrees or more the picture is edge-on and has no columns, and a width of 1 has none
    // at any angle.
    const Case cases[] = {
        {600, 1, 599, 1}, {600, 41, 452, 39}, {600, 80, 104, 58}, {600, 90, 0, 0},
        {600, 91, 0, 0},  {600, 100, 0, 0},   {1, 1, 0, 0},       {1, 41, 0, 0},
    };
    for (const Case& c : cases) {
        auto columns = flipFrameColumns(c.width, 400, c.angle, true);
        if (c.visible > 0) EXPECT_EQ(flipVisibleWidth(c.width, c.angle), c.visible) << c.angle;
        else EXPECT_LT(flipVisibleWidth(c.width, c.angle), 1) << c.angle;
        ASSERT_EQ(static_cast<int>(columns.size()), c.visible) << c.width << " at " << c.angle;
        if (columns.empty()) continue;
        int deepest = 0;
        for (const auto& col : columns) deepest = std::max(deepest, col.inset);
        EXPECT_EQ(deepest, c.deepestInset) << c.angle;
        // The visible columns are the picture's leftmost ones, centred.
        EXPECT_EQ(columns.front().sourceX, 0);
        EXPECT_EQ(columns.back().sourceX, c.visible - 1);
        // The visible span is centred: 600 wide with 452 visible starts at (600 - 452) / 2, which
        // is column 74.
        EXPECT_EQ(columns.front().left, (c.width - c.visible) / 2);
    }
}

TEST(FlipAnimation, DirectionChoosesTheShortEdge) {
    auto towards = flipFrameColumns(600, 400, 41, true);
    auto away = flipFrameColumns(600, 400, 41, false);
    EXPECT_GT(towards.front().inset, towards.back().inset) << "true: the left edge is shortest";
    EXPECT_LT(away.front().inset, away.back().inset) << "false: the right edge is shortest";
    // With false the first column is drawn full height, at inset 0.
    EXPECT_EQ(away.front().inset, 0);
}

TEST(FlipAnimation, ColumnsTooShortToDrawAreLeftOut) {
    // At 80 degrees the inset reaches 58: a window 100 high loses its shortest columns.
    auto columns = flipFrameColumns(600, 100, 80, true);
    EXPECT_LT(static_cast<int>(columns.size()), flipVisibleWidth(600, 80));
    // Each kept column stays at least one pixel tall once its inset is taken from both top and
    // bottom.
    for (const auto& c : columns) EXPECT_GE(100 - 2 * c.inset, 1);
}

TEST(FlipAnimation, DrawsItsFramesAndGivesThePaintingBack) {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop(clock);
    ui::Window window(ui::WindowSpec{"专辑", {0, 0, 556, 430}});
    playFlipAnimation(window, false, window.width(), window.height());
    // The whole animation plays inside the call, without the clock advancing: all 20 frames are
    // presented before it returns.
    EXPECT_EQ(window.framesPresented(), 20);
    // A null presented frame means the window has dropped the effect and draws its own content
    // again.
    EXPECT_TRUE(window.presentedFrame().isNull()) << "the window paints itself again";

    QImage frame(100, 50, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QImage source(100, 50, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    drawFlipFrame(source, 100, 50, 41, true, frame);
    EXPECT_EQ(qAlpha(frame.pixel(50, 25)), 255);
    // At 41 degrees the columns are centred, so the middle is painted and column 5 near the edge
    // is left untouched.
    EXPECT_EQ(qAlpha(frame.pixel(5, 25)), 0) << "outside the centred columns nothing is drawn";
    frame.fill(Qt::transparent);
    drawFlipFrame(source, 100, 50, 91, true, frame);
    EXPECT_EQ(qAlpha(frame.pixel(50, 25)), 0) << "edge-on frames are empty";
}

// Each column is the source column scaled smoothly to its height, as a
// painter draws it, over what the frame held (a half-transparent source shows it).
TEST(FlipAnimation, ColumnsAreTheSourceScaledSmoothlyOverTheFrame) {
    // A fixed seed keeps the random picture the same on every run.
    std::mt19937 random(7);
    QImage source(90, 70, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // Rows above 35 are opaque and the rest take this random alpha, so half-transparent
            // columns let the ground show through.
            int a = static_cast<int>(random() % 256);
            source.setPixel(x, y,
                            qPremultiply(qRgba(static_cast<int>(random() % 256), (x * 3 + y * 2) % 256, y * 255 / 69,
                                               y < 35 ? 255 : a)));
        }
    for (int angle : {1, 31, 61, 81})
        for (bool direction : {true, false}) {
            QImage ground(90, 70, QImage::Format_ARGB32_Premultiplied);
            // A half-transparent ground makes blending with the frame's earlier content show in
            // the comparison.
            ground.fill(QColor(20, 200, 90, 160));
            QImage expected = ground, drawn = ground;
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                for (const FlipColumn& c : flipFrameColumns(90, 70, angle, direction))
                    painter.drawImage(QRectF(c.left, c.inset, 1, 70 - 2 * c.inset), source,
                                      QRectF(c.sourceX, 0, 1, 70));
            }
            drawFlipFrame(source, 90, 70, angle, direction, drawn);
            int worst = 0;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 90; ++x) {
                    QRgb e = expected.pixel(x, y), d = drawn.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(e) - qRed(d)), std::abs(qGreen(e) - qGreen(d)),
                                      std::abs(qBlue(e) - qBlue(d)), std::abs(qAlpha(e) - qAlpha(d))});
                }
            // Up to 3 levels of difference per channel from the painter's smooth scaling is
            // accepted.
            EXPECT_LE(worst, 3) << angle << (direction ? " towards" : " away");
        }
}

// A second flip of the same window takes its frames over: the first one stops
// and leaves the end of the effect to the second.
TEST(FlipAnimation, ALaterFlipOfTheWindowTakesItOver) {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop(clock);
    ui::Window window(ui::WindowSpec{"搜索", {0, 0, 338, 435}});
    // startFrames hands out the token that every later present and the end must carry.
    std::uint64_t first = window.startFrames();
    QImage frame(338, 435, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(window.presentFrame(frame, first));
    playFlipAnimation(window, true, window.width(), window.height());
    // After the flip the first token is stale, so both its frames and its end are refused.
    EXPECT_FALSE(window.presentFrame(frame, first));
    EXPECT_FALSE(window.endFrames(first));
    // One frame under the first token plus the flip's 20 gives 21.
    EXPECT_EQ(window.framesPresented(), 21);
    EXPECT_TRUE(window.presentedFrame().isNull());
}

}  // namespace
