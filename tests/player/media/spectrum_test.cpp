#include "player/media/audio_player.h"
#include "player/media/spectrum_background.h"

#include "platform/ui/controls.h"
#include "tests/support/headless_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

namespace {

using namespace vd;

constexpr ui::Colour kBar = 0xffff;

// Spectrum frames come from a script instead of a stream: a level per frame for
// every bar (level L means a value of L / (H * 10)), or no data at all.
struct ScriptedSpectrum : AudioPlayer {
    std::deque<std::optional<float>> levels;  // nullopt: the read fails
    int height = 50;
    int fftData(Handle, std::array<float, kBars>& values) override {
        std::optional<float> level = levels.empty() ? std::nullopt : levels.front();
        if (!levels.empty()) levels.pop_front();
        if (!level) return -1;
        values.fill((*level + 0.5f) / (height * 10.0f));  // the half keeps float rounding off the level
        return 1024;
    }
};

struct Spectrum : ::testing::Test {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};
    ui::Window window{ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}}};
    ui::DrawingBoard 画板频谱{window, "画板频谱", {178, 142, 138, 50}};
    ScriptedSpectrum player;
    Spectrum() { 画板频谱.setBackground(blankSpectrumPicture()); }

    void frame(std::optional<float> level) {
        player.levels.push_back(level);
        player.drawSpectrum(画板频谱, 1, 0, 0, kBar);
    }
    // The topmost pixel of column x in the bar colour, or -1.
    int topOfColour(const ui::DrawingBoard& board, int x) {
        for (int y = 0; y < board.height(); ++y)
            if (board.pixel(x, y) == kBar) return y;
        return -1;
    }
};

TEST_F(Spectrum, TheBlankPictureIsAPaleGreenGradientOverADarkerRow) {
    ui::Picture blank = blankSpectrumPicture();
    ASSERT_EQ(blank.width(), 3);
    ASSERT_EQ(blank.height(), 50);
    画板频谱.clear();
    EXPECT_EQ(画板频谱.pixel(0, 0), ui::rgb(202, 215, 201));
    EXPECT_EQ(画板频谱.pixel(137, 48), ui::rgb(248, 255, 242));
    EXPECT_EQ(画板频谱.pixel(100, 49), ui::rgb(64, 180, 14));
}

TEST_F(Spectrum, WithoutDataTheBoardShowsItsBackgroundAndTheBarsStay) {
    player.barHeights[0] = 10;
    player.peakHeights[0] = 20;
    frame(std::nullopt);
    EXPECT_EQ(topOfColour(画板频谱, 1), -1);
    EXPECT_EQ(画板频谱.pixel(1, 49), ui::rgb(64, 180, 14));
    EXPECT_EQ(player.barHeights[0], 10);
    EXPECT_EQ(player.peakHeights[0], 20);
}

TEST_F(Spectrum, BarsJumpUpAndSinkByThreePeaksRideAboveAndSinkByOne) {
    struct Frame {
        float level;
        float bar;
        float peak;
    };
    const Frame frames[] = {
        {20, 20, 22},  // up at once; the peak mark 2 above
        {0, 17, 21},   // both sink
        {19, 19, 21},  // up again, but not more than 2 above the peak: the peak stays
        {22, 22, 21},  // the peak stays even inside the bar
        {60, 48, 50},  // more than the board: the bar stops 2 short, the peak jumps to the top
        {0, 45, 49},  {0, 42, 48},
    };
    for (const Frame& f : frames) {
        frame(f.level);
        EXPECT_EQ(player.barHeights[0], f.bar) << f.level;
        EXPECT_EQ(player.peakHeights[0], f.peak) << f.level;
    }
    // Drawn: the bar from 50 - 42 = 8 down to the bottom, the peak mark at 50 - 48 = 2.
    EXPECT_EQ(topOfColour(画板频谱, 1), 2);
    EXPECT_NE(画板频谱.pixel(1, 3), kBar);
    for (int y = 8; y < 50; ++y) EXPECT_EQ(画板频谱.pixel(1, y), kBar) << y;
    EXPECT_NE(画板频谱.pixel(2, 2), kBar) << "the peak mark is one pixel wide";

    // A bar at rest sinks to 1 and stays there; its peak mark goes on sinking and
    // is no longer drawn at 2 or less.
    for (int i = 0; i < 60; ++i) frame(0);
    EXPECT_EQ(player.barHeights[0], 1);
    EXPECT_LT(player.peakHeights[0], 2);
    EXPECT_EQ(topOfColour(画板频谱, 1), 49);
}

TEST_F(Spectrum, BarsStandEveryStepUpTo128) {
    frame(25);
    int bars = 0;
    for (int x = 0; x < 138; ++x) bars += 画板频谱.pixel(x, 40) == kBar;
    EXPECT_EQ(bars, 46) << "x = 1, 4, ..., 136";
    EXPECT_EQ(player.barHeights[45], 25);
    EXPECT_EQ(player.barHeights[46], 0) << "bins past the board are left alone";

    ui::DrawingBoard wide(window, "宽", {0, 0, 500, 50});
    ScriptedSpectrum other;
    other.levels = {25.0f};
    other.drawSpectrum(wide, 1, 0, 0, kBar);
    EXPECT_EQ(topOfColour(wide, 1 + 127 * 3), 50 - 27) << "the peak mark of the last bar";
    for (int x = 1 + 128 * 3; x < 500; ++x) ASSERT_EQ(topOfColour(wide, x), -1) << x;
    EXPECT_EQ(other.barHeights[127], 25);

    ScriptedSpectrum stuck;
    stuck.levels = {25.0f};
    stuck.drawSpectrum(wide, 1, 0, 0, kBar, 0);  // a step of 0 must not hang
    EXPECT_EQ(stuck.barHeights[0], 0);
}

TEST_F(Spectrum, TheFirstBoardStaysBoundAndOthersGetACopy) {
    frame(30);
    EXPECT_EQ(player.canvas, 画板频谱.ref());
    EXPECT_TRUE(player.canvasHasPicture);
    EXPECT_TRUE(player.canvasBound);

    ui::DrawingBoard plain(window, "另一个", {0, 0, 138, 50});
    player.levels.push_back(30.0f);
    player.drawSpectrum(plain, 1, ui::rgb(255, 0, 0), ui::rgb(0, 0, 255), kBar);
    EXPECT_EQ(player.canvas, 画板频谱.ref()) << "still the first board";
    EXPECT_EQ(plain.pixel(0, 0), ui::rgb(202, 215, 201)) << "a copy of the first board, no gradient";
    EXPECT_EQ(topOfColour(plain, 1), topOfColour(画板频谱, 1));

    // A first board without a picture takes the gradient when colours are given.
    ScriptedSpectrum fresh;
    fresh.levels = {std::nullopt};
    fresh.drawSpectrum(plain, 0, ui::rgb(255, 0, 0), ui::rgb(0, 0, 255), kBar);
    EXPECT_FALSE(fresh.canvasHasPicture);
    EXPECT_EQ(plain.pixel(5, 0), ui::rgb(255, 0, 0));
}

}  // namespace
