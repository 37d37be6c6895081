// Every format the player lists, made with this FFmpeg's own encoders where it
// has them, plays through the engine: right length, right sound, to the end.
#include "tests/platform/audio/audio_test_fixture.h"

#include <algorithm>

namespace {

using namespace vd;
using test::kBytesPerSecond;

struct Format {
    const char* name;  // as the player lists it
    const char* file;
    const char* container;
    const char* encoder;
};

const Format kFormats[] = {
    {"mp3", "t.mp3", "mp3", "libmp3lame"}, {"mp4", "t.mp4", "mp4", "aac"},
    {"m4a", "t.m4a", "ipod", "aac"},       {"flv", "t.flv", "flv", "libmp3lame"},
    {"wma", "t.wma", "asf", "wmav2"},      {"acc", "t.aac", "adts", "aac"},
    {"ac3", "t.ac3", "ac3", "ac3"},        {"ogg", "t.ogg", "ogg", "libvorbis"},
    {"mp2", "t.mp2", "mp2", "mp2"},        {"mp1", "t.mp1", "mp2", "mp1"},
    {"wav", "t.wav", "wav", "pcm_s16le"},  {"aiff", "t.aiff", "aiff", "pcm_s16be"},
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

struct Formats : test::AudioEngineTest, ::testing::WithParamInterface<Format> {};

TEST_P(Formats, ALocalFilePlaysThroughTheEngine) {
    const Format& f = GetParam();
    std::string file = dir.file(f.file);
    if (!test::encodeSine(file, f.container, f.encoder, 1000, 0.6))
        GTEST_SKIP() << "this FFmpeg cannot make " << f.name << " with " << f.encoder;

    auto h = audio::openFile(file);
    ASSERT_NE(h, 0u);
    // Encoders pad to whole frames and some add a lead-in.
    EXPECT_NEAR(audio::bytesToSeconds(h, audio::length(h)), 0.6, 0.15);
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > kBytesPerSecond / 4; }));
    audio::FftValues values{};
    ASSERT_EQ(audio::fft(h, values), 1024);
    EXPECT_NEAR(std::max_element(values.begin(), values.end()) - values.begin(), 6, 1) << "the 1 kHz sine";
    // A seek as the progress bar makes it, to a whole second's byte position.
    ASSERT_TRUE(audio::setPosition(h, audio::secondsToBytes(h, 0.4)));
    EXPECT_GE(audio::position(h), audio::secondsToBytes(h, 0.4));
    ASSERT_TRUE(playsToTheEnd(h));
    EXPECT_EQ(audio::position(h), audio::length(h));
}

INSTANTIATE_TEST_SUITE_P(Listed, Formats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
