// A VBR MP3 with no header that gives its length: the length is the real one,
// never the guess from the bitrate at the start, and the stream plays to its
// real end.
#include "tests/platform/audio/audio_test_fixture.h"
#include "tests/support/http_test_server.h"

#include "platform/audio/duration_probe.h"

namespace {

using namespace vd;
using test::HttpTestServer;
using test::kBytesPerSecond;
using VbrLength = test::AudioEngineTest;

constexpr double kSeconds = 3.0;

double seconds(audio::StreamHandle h, std::int64_t bytes) { return audio::bytesToSeconds(h, bytes); }

TEST_F(VbrLength, ALocalFileHasItsRealLengthAndPlaysToItsRealEnd) {
    std::string path = dir.file("vbr.mp3");
    if (!test::encodeVbrMp3WithoutLengthHeader(path, 1.0, kSeconds)) GTEST_SKIP() << "no MP3 encoder";

    EXPECT_NEAR(audio::probeDurationSeconds(path), kSeconds, 0.1);
    auto fromMemory = audio::openMemory(test::readAll(path));
    ASSERT_NE(fromMemory, 0u);
    EXPECT_NEAR(seconds(fromMemory, audio::length(fromMemory)), kSeconds, 0.1);

    auto h = audio::openFile(path);
    ASSERT_NE(h, 0u);
    const std::int64_t length = audio::length(h);
    EXPECT_NEAR(seconds(h, length), kSeconds, 0.1);
    ASSERT_TRUE(audio::play(h));
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(playsToTheEnd(h));
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << "played to its real end";
    EXPECT_EQ(audio::position(h), length);
}

TEST_F(VbrLength, OverHttpTheGuessNeitherCapsThePositionNorEndsTheStream) {
    std::string path = dir.file("vbr.mp3");
    if (!test::encodeVbrMp3WithoutLengthHeader(path, 1.0, kSeconds)) GTEST_SKIP() << "no MP3 encoder";
    HttpTestServer server(test::readAll(path));
    auto h = audio::openUrl(server.url());
    ASSERT_NE(h, 0u);
    // Only the whole file tells the length: a stream from a server has to guess at first.
    const std::int64_t guess = audio::length(h);
    ASSERT_LT(seconds(h, guess), kSeconds - 0.5);

    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > guess + kBytesPerSecond / 2; }));
    EXPECT_EQ(audio::activity(h), audio::Playing);
    ASSERT_TRUE(playsToTheEnd(h));
    EXPECT_NEAR(seconds(h, audio::position(h)), kSeconds, 0.1);
    EXPECT_EQ(audio::length(h), audio::position(h)) << "at the end the length is the real one";
}

}  // namespace
