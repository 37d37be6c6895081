/*
 * Exercises the audio engine's handle API on SDL's dummy driver. It covers opening streams from
 * memory or files, lengths and positions counted in stereo 16-bit bytes at 44,100 Hz, play, pause,
 * stop and seek, handle reuse after freeing, the FFT of a playing stream, volume limits, and the
 * fallback when the chosen driver does not exist. Each test gets a freshly started engine from the
 * fixture, and the engine is freed afterwards, so one test's streams are gone before the next test
 * starts. Timing checks poll with waitUntil instead of sleeping for fixed times.
 */
#include "tests/platform/audio/audio_test_fixture.h"
#include "tests/support/fifo_watch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

namespace {

using namespace vd;
using test::kBytesPerSecond;
using Engine = test::AudioEngineTest;

TEST_F(Engine, LengthsAndConversionsCountStereo16BitBytesAtTheEngineRate) {
    auto h = audio::openMemory(test::sineWav(440, 1.0));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio::length(h), kBytesPerSecond);
    EXPECT_EQ(audio::position(h), 0);
    // One second's worth of bytes converts to 1.0 s and back.
    EXPECT_DOUBLE_EQ(audio::bytesToSeconds(h, kBytesPerSecond), 1.0);
    EXPECT_EQ(audio::secondsToBytes(h, 1), kBytesPerSecond);
    EXPECT_EQ(audio::secondsToBytes(h, 0.5), kBytesPerSecond / 2);
    // 0.123456 s is 5444.4 frames at 44100 Hz, and the bytes come back as a whole number of 4-byte
    // frames.
    EXPECT_EQ(audio::secondsToBytes(h, 0.123456) % 4, 0) << "whole frames";
    // Negative inputs give -1 rather than a converted value.
    EXPECT_EQ(audio::bytesToSeconds(h, -1), -1);
    EXPECT_EQ(audio::secondsToBytes(h, -1), -1);

    // Other rates and channel counts come out as the engine's stereo at 44,100 Hz.
    auto mono = audio::openMemory(test::sineWav(440, 2.0, 22050, 1));
    ASSERT_NE(mono, 0u);
    // 2 s of 22050 Hz mono still counts as 2 s of bytes in the engine's format.
    EXPECT_EQ(audio::length(mono), 2 * kBytesPerSecond);

    // One frame past the end is refused, and so is any negative position.
    EXPECT_FALSE(audio::setPosition(h, kBytesPerSecond + 4)) << "past the end";
    EXPECT_FALSE(audio::setPosition(h, -4));
    // A position 3 bytes into a frame is rounded down to the start of that frame.
    EXPECT_TRUE(audio::setPosition(h, kBytesPerSecond / 2 + 3));
    EXPECT_EQ(audio::position(h), kBytesPerSecond / 2) << "down to a whole frame";
}

TEST_F(Engine, UnknownHandlesAnswerMinusOneFalseOrZero) {
    // 0 and values that no open call returned all count as unknown handles.
    for (audio::StreamHandle h : {0u, 1u, 0xFFFFFFFFu}) {
        audio::FftValues values;
        float volume = 0;
        EXPECT_EQ(audio::length(h), -1);
        EXPECT_EQ(audio::position(h), -1);
        EXPECT_EQ(audio::bytesToSeconds(h, audio::length(h)), -1);
        EXPECT_EQ(audio::secondsToBytes(h, 1), -1);
        EXPECT_EQ(audio::activity(h), audio::Stopped);
        EXPECT_FALSE(audio::play(h));
        EXPECT_FALSE(audio::pause(h));
        EXPECT_FALSE(audio::stop(h));
        EXPECT_FALSE(audio::setPosition(h, 0));
        EXPECT_FALSE(audio::setVolume(h, 0.5f));
        EXPECT_FALSE(audio::volume(h, volume));
        EXPECT_EQ(audio::fft(h, values), -1);
        EXPECT_FALSE(audio::freeStream(h));
    }
}

TEST_F(Engine, FileAndMemoryStreamsReadFromTheOffsetToTheEndOnly) {
    const std::string junk(1000, 'x');
    const std::string wav = test::sineWav(440, 1.0);
    const std::string bytes = junk + wav;
    const auto size = static_cast<std::int64_t>(bytes.size());
    std::string file = writeFile("offset.wav", bytes);

    // The 1000 junk bytes are skipped, so the stream holds only the one-second WAV.
    EXPECT_EQ(audio::length(audio::openMemory(bytes, 1000)), kBytesPerSecond);
    EXPECT_EQ(audio::length(audio::openFile(file, 1000)), kBytesPerSecond);
    // An offset at or past the end, or a negative one, opens nothing.
    for (std::int64_t offset : {size, size + 1, std::int64_t{-1}}) {
        EXPECT_EQ(audio::openMemory(bytes, offset), 0u) << offset;
        EXPECT_EQ(audio::openFile(file, offset), 0u) << offset;
    }
    EXPECT_EQ(audio::openMemory(bytes, size - 1), 0u) << "one byte is no sound";
    EXPECT_EQ(audio::openMemory("not a sound at all"), 0u);
    EXPECT_EQ(audio::openFile(dir.file("missing.wav")), 0u);

    // The engine keeps its own copy: the caller's block may go at once.
    audio::StreamHandle h;
    {
        // The source string dies at the end of the block, yet the stream still plays through.
        std::string shortSound = test::sineWav(440, 0.2);
        h = audio::openMemory(shortSound);
    }
    ASSERT_TRUE(audio::play(h));
    EXPECT_TRUE(playsToTheEnd(h));
}

// A song's name that holds no regular file opens no stream, at once: a FIFO
// with no writer never holds the caller, a device is never read.
TEST_F(Engine, ANameThatHoldsNoRegularFileOpensNoStreamAndNeverWaits) {
    namespace fs = std::filesystem;
    const std::string folder = dir.file("folder.wav"), zero = dir.file("zero.mp3");
    fs::create_directory(folder);
    test::FifoWatch fifo(dir.file("fifo.mp3"));
    // A symlink to /dev/zero names a device rather than a regular file, and it must be refused
    // without being read.
    fs::create_symlink("/dev/zero", zero);
    for (const std::string& name : {folder, fifo.path(), zero}) EXPECT_EQ(audio::openFile(name), 0u) << name;
    EXPECT_TRUE(fifo.neverWaitedOn());
    // The path is still a FIFO afterwards, so the refusal did not come from the path being
    // missing.
    EXPECT_TRUE(fs::is_fifo(fifo.path()));
}

TEST_F(Engine, PlaysToTheEndWhereThePositionIsTheLengthAndRestarts) {
    auto h = audio::openFile(writeFile("short.wav", test::sineWav(440, 0.3)));
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(audio::play(h));
    EXPECT_EQ(audio::activity(h), audio::Playing);
    ASSERT_TRUE(playsToTheEnd(h));
    // At the end, the position equals the length exactly.
    EXPECT_EQ(audio::position(h), audio::length(h));

    // Passing true restarts from the beginning instead of staying at the end.
    ASSERT_TRUE(audio::play(h, true));
    EXPECT_EQ(audio::activity(h), audio::Playing);
    EXPECT_LT(audio::position(h), audio::length(h)) << "back from the start";
    EXPECT_TRUE(playsToTheEnd(h));
    EXPECT_EQ(audio::position(h), audio::length(h));
}

TEST_F(Engine, PauseHoldsThePositionStopEndsAndSeekingJumps) {
    auto h = audio::openMemory(test::sineWav(440, 3.0));
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > kBytesPerSecond / 10; }));

    ASSERT_TRUE(audio::pause(h));
    EXPECT_EQ(audio::activity(h), audio::Paused);
    EXPECT_FALSE(audio::pause(h)) << "already paused";
    std::int64_t held = audio::position(h);
    // The second pass began after the pause.
    const std::uint64_t passes = audio::mixerPasses.count();
    // Waiting for two more mixer passes ensures that at least one whole pass ran after the pause,
    // so an unchanged position shows that the pause held it.
    ASSERT_TRUE(test::waitUntil([&] { return audio::mixerPasses.count() >= passes + 2; }));
    EXPECT_EQ(audio::position(h), held);

    ASSERT_TRUE(audio::play(h, false));
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > held; }));
    // The position rose past held while staying under held plus a second, so playback continued
    // rather than starting over.
    EXPECT_LT(audio::position(h), held + kBytesPerSecond) << "resumed, not restarted";

    // Seeking while playing jumps to 2 s, and play continues from there.
    ASSERT_TRUE(audio::setPosition(h, 2 * kBytesPerSecond));
    EXPECT_GE(audio::position(h), 2 * kBytesPerSecond);
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > 2 * kBytesPerSecond; }));

    ASSERT_TRUE(audio::stop(h));
    EXPECT_EQ(audio::activity(h), audio::Stopped);
    // A stopped stream cannot be paused.
    EXPECT_FALSE(audio::pause(h));
}

TEST_F(Engine, AFreedHandleStaysDeadWhenItsSlotIsTakenAgain) {
    const std::string wav = test::sineWav(440, 0.5);
    auto first = audio::openMemory(wav);
    ASSERT_TRUE(audio::play(first));
    // Freeing works on a playing stream, and a second free of the same handle fails.
    ASSERT_TRUE(audio::freeStream(first));
    EXPECT_FALSE(audio::freeStream(first));
    EXPECT_EQ(audio::length(first), -1);
    EXPECT_EQ(audio::activity(first), audio::Stopped);

    auto second = audio::openMemory(wav);
    ASSERT_NE(second, 0u);
    // The new stream may reuse the freed slot, but its handle differs, so the old handle still
    // answers as unknown.
    EXPECT_NE(second, first);
    EXPECT_EQ(audio::length(first), -1);
    EXPECT_FALSE(audio::play(first));
    EXPECT_EQ(audio::length(second), kBytesPerSecond / 2);

    // Freeing the engine frees every stream.
    ASSERT_TRUE(audio::freeEngine());
    EXPECT_EQ(audio::length(second), -1);
    EXPECT_FALSE(audio::freeEngine());
    // Starting again here leaves the engine running for TearDown to free.
    EXPECT_EQ(audio::openMemory(wav), 0u) << "no engine, no streams";
    ASSERT_TRUE(audio::startEngine());
    EXPECT_FALSE(audio::startEngine()) << "already started";
}

TEST_F(Engine, FftOfA1kHzSinePeaksInItsBinWhilePlaying) {
    auto h = audio::openMemory(test::sineWav(1000, 2.0));
    audio::FftValues values{};
    EXPECT_EQ(audio::fft(h, values), -1) << "not playing yet";
    ASSERT_TRUE(audio::play(h));
    // The wait lets the stream pass 0.2 s, so the FFT has played samples to read.
    ASSERT_TRUE(test::waitUntil([&] { return audio::position(h) > kBytesPerSecond / 5; }));

    ASSERT_EQ(audio::fft(h, values), 256 * 4);
    auto peak = std::max_element(values.begin(), values.end()) - values.begin();
    // 44100 / 256 is about 172 Hz a bin, and 1000 / 172.27 ≈ 5.8 rounds to bin 6; bin 40, near 6.9
    // kHz, should hold almost nothing.
    EXPECT_EQ(peak, 6) << "1000 Hz is 5.8 bins of 172 Hz";
    EXPECT_GT(values[6], 0.1f);
    EXPECT_LT(values[40], 0.01f);

    ASSERT_TRUE(audio::pause(h));
    EXPECT_EQ(audio::fft(h, values), -1) << "paused";
}

TEST_F(Engine, VolumeIsKeptBetweenZeroAndOne) {
    auto h = audio::openMemory(test::sineWav(440, 0.5));
    float volume = -1;
    ASSERT_TRUE(audio::volume(h, volume));
    EXPECT_EQ(volume, 1.0f);
    EXPECT_TRUE(audio::setVolume(h, 0.25f));
    ASSERT_TRUE(audio::volume(h, volume));
    EXPECT_EQ(volume, 0.25f);
    // Volumes above 1 are clamped to 1 and accepted, but NaN is refused.
    EXPECT_TRUE(audio::setVolume(h, 7.0f));
    ASSERT_TRUE(audio::volume(h, volume));
    EXPECT_EQ(volume, 1.0f);
    EXPECT_FALSE(audio::setVolume(h, std::nanf("")));
}

// Asks for a driver that does not exist, so the engine has to start without a device.
struct Fallback : test::AudioEngineTest {
    void SetUp() override {
        settings::set("audio.driver", "no-such-driver");
        AudioEngineTest::SetUp();
    }
};

TEST_F(Fallback, WithoutADeviceTheSilentOutputStillPacesPlayback) {
    auto h = audio::openMemory(test::sineWav(440, 0.4));
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(audio::play(h));
    ASSERT_TRUE(playsToTheEnd(h));
    // The 0.4 s sound must take at least 0.3 s of wall time, so the fallback does not rush through
    // the stream.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "paced in real time";
    EXPECT_EQ(audio::position(h), audio::length(h));
}

}  // namespace
