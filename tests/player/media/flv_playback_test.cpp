// FLV songs played through FlvPanel on the real engine: an FLV made here, from a
// file and over HTTP, heard through SDL's disk driver.
#include "player/media/flv_panel.h"

#include "common/settings.h"
#include "platform/audio/engine.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/flv_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

namespace {

using namespace vd;

// Each test gets a temp dir, a window, a panel and a 2 s, 440 Hz FLV at song. Members are built in
// declaration order, so dir must stay above song, whose path comes from it.
struct FlvPlayback : ::testing::Test {
    test::TempDir dir;
    ui::Window window{ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}}};
    FlvPanel panel;
    std::string song = dir.file("song.flv");

    void SetUp() override {
        ::setenv("SDL_DISKAUDIOFILE", dir.file("heard.raw").c_str(), 1);
        // The driver setting is read when the engine starts, so it comes before startEngine.
        settings::set("audio.driver", "disk");
        ASSERT_TRUE(audio::startEngine());
        panel.create(&window, 0, 0, 0, 0);
        // The tests rely on this file being 2 s of a 440 Hz tone: they check a total of "00:02"
        // and the 440 Hz strength.
        ASSERT_TRUE(test::writeFlv(song, 2.0, 440));
    }
    void TearDown() override {
        audio::freeEngine();
        // Restores defaults so that the disk driver does not carry over into other tests.
        settings::resetToDefaults();
    }

    // The left channel of everything heard, once the engine has let go of the file.
    std::vector<double> heard() {
        // The engine is freed before the raw file is read, so the file holds all the output and
        // nothing more is written to it.
        audio::freeEngine();
        return test::leftChannel(test::readAll(dir.file("heard.raw")));
    }
};

TEST_F(FlvPlayback, AnFlvServedOverHttpPlaysAsSoundWithItsTimes) {
    // The server serves the bytes of the same FLV, so the times and tone match the file-based
    // test.
    test::HttpTestServer server(test::readAll(song));
    panel.setUrl(server.url("/song.flv"));
    EXPECT_EQ(panel.totalTimeText(), "00:02");
    EXPECT_EQ(panel.totalSeconds(), 2);
    EXPECT_TRUE(test::waitUntil([&] { return panel.state() == FlvState::Playing; })) << "playing with a full buffer";

    std::vector<int> seen;
    // Records each change of the shown second. {0, 1, 2} means the clock went up one step at a
    // time, with no skipped or repeated second, until the stream stopped.
    ASSERT_TRUE(test::waitUntil([&] {
        int now = panel.playSeconds();
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        return panel.state() == FlvState::Stopped;
    })) << "stops at the end";
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(panel.playTimeText(), "00:02");
    EXPECT_EQ(panel.streamStatus(), "NetStream.Play.Stop");

    std::vector<double> left = heard();
    // Samples at or below 0.05 count as silence. The end iterator's base() points one past the
    // last loud sample, so [first, last) spans exactly the loud part.
    auto loud = [](double x) { return std::abs(x) > 0.05; };
    auto first = std::find_if(left.begin(), left.end(), loud);
    auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
    ASSERT_LT(first, last) << "nothing was heard";
    std::vector<double> sound(first, last);
    // At 44100 samples a second, 88200 loud samples give 2.0 s. The 0.1 s margin allows for
    // starting and stopping.
    EXPECT_NEAR(sound.size() / 44100.0, 2.0, 0.1);
    EXPECT_GT(test::toneStrength(sound, 440), 0.4);
    // A weak 700 Hz response shows that the sound is the tone and not broadband noise.
    EXPECT_LT(test::toneStrength(sound, 700), 0.05);
}

TEST_F(FlvPlayback, AnFlvFilePausesResumesAndSeeks) {
    panel.setUrl(song);
    EXPECT_EQ(panel.totalTimeText(), "00:02");
    ASSERT_TRUE(test::waitUntil([&] { return panel.state() == FlvState::Playing; }));

    // On a playing stream, play() toggles to Paused at once, with no waiting.
    panel.play();
    EXPECT_EQ(panel.state(), FlvState::Paused);
    std::string held = panel.playTimeText();
    // The second pass of the mixer began after the pause.
    const std::uint64_t passes = audio::mixerPasses.count();
    // Waiting for two more passes makes sure at least one whole mixer pass ran after the pause. An
    // unchanged time text then shows that the position held.
    ASSERT_TRUE(test::waitUntil([&] { return audio::mixerPasses.count() >= passes + 2; }));
    EXPECT_EQ(panel.playTimeText(), held);

    // The seek updates playSeconds before returning and keeps the paused state, checked on the
    // next two lines.
    panel.seek(1);
    EXPECT_EQ(panel.playSeconds(), 1);
    EXPECT_EQ(panel.state(), FlvState::Paused) << "a seek leaves a paused stream paused";
    panel.play();
    EXPECT_TRUE(test::waitUntil([&] { return panel.state() == FlvState::Playing; }));
    EXPECT_TRUE(test::waitUntil([&] { return panel.state() == FlvState::Stopped && panel.playSeconds() == 2; }));

    std::vector<double> left = heard();
    EXPECT_GT(test::toneStrength(left, 440), 0.1) << "it was heard";
}

// One thread changes the panel with setUrl, play and seek while this thread keeps reading it. The
// test passes if neither side hangs or crashes and the panel ends in a consistent state.
TEST_F(FlvPlayback, ThePlayThreadAndTheUiThreadUseThePanelAtOnce) {
    std::atomic<bool> done{false};
    std::thread playThread([&] {
        for (int i = 0; i < 4; ++i) {
            panel.setUrl(song);
            panel.play();
            panel.play();
            panel.seek(1);
        }
        done = true;
    });
    int polls = 0;
    while (!done) {
        panel.state();
        panel.playTimeText();
        panel.totalSeconds();
        ++polls;
    }
    playThread.join();
    // At least one poll ran while the other thread was still changing the panel.
    EXPECT_GT(polls, 0);
    EXPECT_EQ(panel.totalTimeText(), "00:02");
    // Each loop ends with seek(1), so after the last pass the position reaches at least 1 s.
    EXPECT_TRUE(test::waitUntil([&] { return panel.playSeconds() >= 1; }));
}

}  // namespace
