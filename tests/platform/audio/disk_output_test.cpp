// What was heard, through SDL's disk driver: it writes every sample the engine
// hands out into a file, in real time.
#include "tests/platform/audio/audio_test_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using namespace vd;

struct DiskOutput : test::AudioEngineTest {
    void SetUp() override {
        ::setenv("SDL_DISKAUDIOFILE", dir.file("heard.raw").c_str(), 1);
        settings::set("audio.driver", "disk");
        AudioEngineTest::SetUp();
    }
    // The left channel of everything heard, from -1 to 1, once the engine has let go of the file.
    std::vector<double> heard() {
        audio::freeEngine();
        return test::leftChannel(test::readAll(dir.file("heard.raw")));
    }
};

TEST_F(DiskOutput, ASineComesOutAtItsFrequencyAndVolume) {
    auto h = audio::openMemory(test::sineWav(440, 0.6, 44100, 2, 0.8));
    ASSERT_TRUE(audio::setVolume(h, 0.5f));
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(playsToTheEnd(h));
    std::vector<double> left = heard();

    auto loud = [](double x) { return std::abs(x) > 0.01; };
    auto first = std::find_if(left.begin(), left.end(), loud);
    auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
    ASSERT_LT(first, last);
    std::vector<double> sound(first, last);
    EXPECT_NEAR(sound.size() / 44100.0, 0.6, 0.03);
    int crossings = 0;
    for (std::size_t i = 1; i < sound.size(); ++i) crossings += (sound[i - 1] < 0) != (sound[i] < 0);
    EXPECT_NEAR(crossings / 2.0 / (sound.size() / 44100.0), 440, 5);
    EXPECT_NEAR(*std::max_element(sound.begin(), sound.end()), 0.4, 0.02) << "0.8 at volume 0.5";
}

TEST_F(DiskOutput, TwoStreamsSoundTogether) {
    auto low = audio::openMemory(test::sineWav(440, 0.5, 44100, 2, 0.3));
    auto high = audio::openMemory(test::sineWav(1000, 0.5, 44100, 2, 0.3));
    ASSERT_TRUE(audio::play(low));
    ASSERT_TRUE(audio::play(high));
    ASSERT_TRUE(playsToTheEnd(low));
    ASSERT_TRUE(playsToTheEnd(high));
    std::vector<double> left = heard();
    auto first = std::find_if(left.begin(), left.end(), [](double x) { return std::abs(x) > 0.01; });
    ASSERT_GT(left.end() - first, 2048 + 4410);
    std::vector<double> start(first + 2048, first + 2048 + 4410);  // 0.1 s in which both play
    EXPECT_GT(test::toneStrength(start, 440), 0.2);
    EXPECT_GT(test::toneStrength(start, 1000), 0.2);
    EXPECT_LT(test::toneStrength(start, 700), 0.05);
}

// The output stops a moment after the last playing stream pauses or ends, and a
// stream that starts it again is heard from the first sample due, with no gap:
// nothing lost, and at most the one silent buffer that SDL may play while it
// starts the device. Each start of the output begins the disk file afresh.
struct StoppedOutput : DiskOutput {
    const std::string wav = test::sineWav(440, 0.6, 44100, 2, 0.8);
    const std::vector<double> source = test::leftChannel(wav.substr(44));  // past the header

    static bool outputStops() {
        return test::waitUntil([] { return !audio::outputRunning(); }, std::chrono::seconds(3));
    }
    // Plays from where the stream stands to its end; then what was heard since the
    // output started again must be the source from `from` on, and silence after it.
    void expectHeardFrom(audio::StreamHandle h, std::size_t from, bool restart) {
        ASSERT_TRUE(audio::play(h, restart));
        EXPECT_TRUE(test::waitUntil([] { return audio::outputRunning(); }));
        ASSERT_TRUE(playsToTheEnd(h));
        ASSERT_TRUE(outputStops()) << "an ended stream leaves the output idle";
        std::vector<double> left = heard();
        auto sounding = [](auto begin, auto end) {
            return std::find_if(begin, end, [](double x) { return x != 0; }) - begin;
        };
        std::ptrdiff_t lead = sounding(left.begin(), left.end()) - sounding(source.begin() + from, source.end());
        ASSERT_GE(lead, 0);
        ASSERT_LE(lead, 2048) << "more than a buffer before the first sample";
        const std::size_t start = static_cast<std::size_t>(lead), count = source.size() - from;
        ASSERT_GE(left.size(), start + count);
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(left[start + i], source[from + i]) << i;
        for (std::size_t i = start + count; i < left.size(); ++i) ASSERT_EQ(left[i], 0.0) << i;
    }
};

TEST_F(StoppedOutput, ANewStreamIsHeardFromItsFirstSample) {
    auto h = audio::openMemory(wav);
    ASSERT_TRUE(outputStops()) << "nothing plays after the start";
    expectHeardFrom(h, 0, true);
}

TEST_F(StoppedOutput, APausedStreamResumesWhereItStood) {
    auto h = audio::openMemory(wav);
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > test::kBytesPerSecond / 5; }));
    ASSERT_TRUE(audio::pause(h));
    ASSERT_TRUE(outputStops()) << "a paused stream leaves the output idle";
    expectHeardFrom(h, static_cast<std::size_t>(audio::position(h) / 4), false);
}

}  // namespace
