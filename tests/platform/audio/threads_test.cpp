// Streams freed on one thread while others ask about them: a freed handle
// answers like an unknown one and nothing touches freed memory (run it under
// ThreadSanitizer and AddressSanitizer).
#include "tests/platform/audio/audio_test_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace vd;
using Threads = test::AudioEngineTest;

// Rounds of questions asked over all handles, by every asker.
std::atomic<int> rounds{0};

void askAbout(const std::vector<audio::StreamHandle>& handles, const std::atomic<bool>& done) {
    audio::FftValues values;
    float volume;
    for (; !done; ++rounds) {
        for (auto h : handles) {
            audio::position(h);
            audio::length(h);
            audio::activity(h);
            audio::bytesToSeconds(h, audio::position(h));
            audio::fft(h, values);
            audio::volume(h, volume);
            audio::setVolume(h, 0.5f);
            audio::pause(h);
            audio::play(h, false);
            audio::setPosition(h, 0);
        }
    }
}

TEST_F(Threads, FreeingWhileOthersAskAndPlay) {
    const std::string wav = test::sineWav(440, 1.0);
    std::vector<audio::StreamHandle> handles;
    for (int i = 0; i < 12; ++i) {
        handles.push_back(audio::openMemory(wav));
        ASSERT_TRUE(audio::play(handles.back()));
    }
    std::atomic<bool> done{false};
    std::thread first(askAbout, std::cref(handles), std::cref(done));
    std::thread second(askAbout, std::cref(handles), std::cref(done));
    for (std::size_t i = 0; i < handles.size() / 2; ++i) {
        // The askers go round between two frees.
        const int asked = rounds.load();
        EXPECT_TRUE(test::waitUntil([&] { return rounds.load() >= asked + 2; }));
        EXPECT_TRUE(audio::freeStream(handles[i]));
    }
    // The rest go with the engine, still under the askers' feet.
    EXPECT_TRUE(audio::freeEngine());
    done = true;
    first.join();
    second.join();
    for (auto h : handles) EXPECT_EQ(audio::length(h), -1);
}

}  // namespace
