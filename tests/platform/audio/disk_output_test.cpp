// What was heard, through SDL's disk driver: it writes every sample the engine
// hands out into a file, in real time.
#include "tests/platform/audio/audio_test_fixture.h"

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

}  // namespace
