#include "platform/ui/effects/flip_animation.h"

#include "platform/ui/headless_loop.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

namespace {

using namespace vd;
using namespace vd::ui;

TEST(FlipAnimation, FrameColumnsFollowTheAngle) {
    struct Case { int width; int angle; int visible; int deepestInset; };
    const Case cases[] = {
        {600, 1, 599, 1},   {600, 41, 452, 39}, {600, 80, 104, 58},
        {600, 90, 0, 0},    {600, 91, 0, 0},    {600, 100, 0, 0},
        {1, 1, 0, 0},       {1, 41, 0, 0},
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
        EXPECT_EQ(columns.front().left, (c.width - c.visible) / 2);
    }
}

TEST(FlipAnimation, DirectionChoosesTheShortEdge) {
    auto towards = flipFrameColumns(600, 400, 41, true);
    auto away = flipFrameColumns(600, 400, 41, false);
    EXPECT_GT(towards.front().inset, towards.back().inset) << "true: the left edge is shortest";
    EXPECT_LT(away.front().inset, away.back().inset) << "false: the right edge is shortest";
    EXPECT_EQ(away.front().inset, 0);
}

TEST(FlipAnimation, ColumnsTooShortToDrawAreLeftOut) {
    // At 80 degrees the inset reaches 58: a window 100 high loses its shortest columns.
    auto columns = flipFrameColumns(600, 100, 80, true);
    EXPECT_LT(static_cast<int>(columns.size()), flipVisibleWidth(600, 80));
    for (const auto& c : columns) EXPECT_GE(100 - 2 * c.inset, 1);
}

TEST(FlipAnimation, DrawsItsFramesAndGivesThePaintingBack) {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop(clock);
    ui::Window window(ui::WindowSpec{"专辑", {0, 0, 556, 430}});
    playFlipAnimation(window, false, window.width(), window.height());
    EXPECT_EQ(window.framesPresented(), 20);
    EXPECT_TRUE(window.presentedFrame().isNull()) << "the window paints itself again";

    QImage frame(100, 50, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QImage source(100, 50, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::red);
    drawFlipFrame(source, 100, 50, 41, true, frame);
    EXPECT_EQ(qAlpha(frame.pixel(50, 25)), 255);
    EXPECT_EQ(qAlpha(frame.pixel(5, 25)), 0) << "outside the centred columns nothing is drawn";
    frame.fill(Qt::transparent);
    drawFlipFrame(source, 100, 50, 91, true, frame);
    EXPECT_EQ(qAlpha(frame.pixel(50, 25)), 0) << "edge-on frames are empty";
}

}  // namespace
