/*
 * Each test serves a generated WAV or MP3 from a local HttpTestServer in one of its modes (with a
 * length, without one, silent, redirecting, or cut short), opens it with audio::openUrl and checks
 * the length, playback to the end, time-outs, which schemes open, and how quickly a stalled stream
 * is freed. A handle of 0 means the open failed, and a length of -1 means the length is unknown.
 */
#include "tests/platform/audio/audio_test_fixture.h"
#include "tests/support/http_test_server.h"

namespace {

using namespace vd;
using test::HttpTestServer;
using test::kBytesPerSecond;
using UrlStream = test::AudioEngineTest;

// Returns a steady_clock duration, so results compare directly with chrono literals.
auto elapsedSince(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start; }

TEST_F(UrlStream, AServerThatSendsALengthGivesTheLengthAndPlays) {
    HttpTestServer server(test::sineWav(440, 0.5));
    auto h = audio::openUrl(server.url());
    ASSERT_NE(h, 0u);
    // The length is in the engine's decoded bytes: 0.5 s is half of kBytesPerSecond, so the WAV
    // header does not count toward it.
    EXPECT_EQ(audio::length(h), kBytesPerSecond / 2);
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(playsToTheEnd(h));
    EXPECT_EQ(audio::position(h), audio::length(h));
}

TEST_F(UrlStream, WithoutALengthTheLengthIsUnknown) {
    HttpTestServer server(test::sineWav(440, 0.3), HttpTestServer::Mode::WithoutLength);
    auto h = audio::openUrl(server.url());
    ASSERT_NE(h, 0u);
    // With no length from the server, the -1 carries through bytesToSeconds unchanged.
    EXPECT_EQ(audio::length(h), -1);
    EXPECT_EQ(audio::bytesToSeconds(h, audio::length(h)), -1);
    EXPECT_FALSE(audio::setPosition(h, 0)) << "nothing to seek in";
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(playsToTheEnd(h));
    // Without a known length, the end can only be checked as a position that has moved.
    EXPECT_GT(audio::position(h), 0);
}

TEST_F(UrlStream, ADeadPortOrASilentServerFailsWithinTheTimeOut) {
    // With a 300 ms time-out, a refused connection must fail well inside 2 s.
    settings::set("audio.network_timeout_ms", "300");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(audio::openUrl("http://127.0.0.1:" + std::to_string(HttpTestServer::deadPort()) + "/song"), 0u);
    EXPECT_LT(elapsedSince(start), std::chrono::seconds(2));

    HttpTestServer silent("", HttpTestServer::Mode::Silent);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(audio::openUrl(silent.url()), 0u);
    // A server that accepts but never answers makes the open wait about the full time-out (250 ms
    // leaves slack), and the single request shows the open does not retry.
    EXPECT_GE(elapsedSince(start), std::chrono::milliseconds(250));
    EXPECT_LT(elapsedSince(start), std::chrono::seconds(3));
    EXPECT_EQ(silent.requests(), 1);
}

TEST_F(UrlStream, OnlyHttpAndHttpsAreOpenedEvenThroughARedirect) {
    std::string file = writeFile("local.wav", test::sineWav(440, 0.3));
    // Every `file` form, a bare path, other protocols FFmpeg may know (pipe, ftp, concat) and the
    // empty string must all fail.
    const std::string refused[] = {"file://" + file,           "FILE:" + file,   file, "pipe:0",
                                   "ftp://127.0.0.1/song.wav", "concat:" + file, ""};
    for (const std::string& url : refused) EXPECT_EQ(audio::openUrl(url), 0u) << url;

    HttpTestServer target(test::sineWav(440, 0.3));
    HttpTestServer toHttp("", HttpTestServer::Mode::Redirect, target.url());
    // A redirect to http is followed, but the one to a file URL below must fail like a direct file
    // URL.
    EXPECT_NE(audio::openUrl(toHttp.url()), 0u) << "a redirect to http is followed";
    HttpTestServer toFile("", HttpTestServer::Mode::Redirect, "file://" + file);
    EXPECT_EQ(audio::openUrl(toFile.url()), 0u);
}

TEST_F(UrlStream, FreeingAStalledStreamDoesNotWaitForTheServer) {
    // Half of an MP3, then nothing more.
    std::string mp3 = dir.file("stalls.mp3");
    if (!test::encodeSine(mp3, "mp3", "libmp3lame", 440, 4.0)) GTEST_SKIP() << "no MP3 encoder";
    std::string bytes = test::readAll(mp3);
    // The server announces the full length but sends only the first half of the bytes, then holds
    // the connection.
    HttpTestServer server(bytes, HttpTestServer::Mode::WithLength, {}, bytes.size() / 2);
    auto opening = std::chrono::steady_clock::now();
    auto h = audio::openUrl(server.url());
    ASSERT_NE(h, 0u);
    EXPECT_LT(elapsedSince(opening), std::chrono::seconds(2)) << "the header is there; the rest may come later";
    ASSERT_TRUE(audio::play(h));
    // Waiting for more than a second of playback first means the later Stalled comes from the data
    // running out, not from the start.
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > kBytesPerSecond; }));
    ASSERT_TRUE(test::waitUntil([&] { return audio::activity(h) == audio::Stalled; })) << "the buffer ran dry";
    auto start = std::chrono::steady_clock::now();
    // Freeing must not wait on the blocked network read, and afterwards the handle reports
    // Stopped.
    EXPECT_TRUE(audio::freeStream(h));
    EXPECT_LT(elapsedSince(start), std::chrono::seconds(1));
    EXPECT_EQ(audio::activity(h), audio::Stopped);
}

}  // namespace
