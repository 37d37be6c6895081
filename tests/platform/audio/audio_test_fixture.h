// An engine started on SDL's silent dummy driver, freed after each test.
#pragma once

#include "common/settings.h"
#include "platform/audio/engine.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace vd::test {

// Stereo 16-bit frames at 44,100 Hz take 4 bytes each: 2 channels × 2 bytes.
inline constexpr std::int64_t kBytesPerSecond = 44100 * 4;

struct AudioEngineTest : ::testing::Test {
    TempDir dir;
    void SetUp() override {
        // A driver that is already chosen, for example by a derived fixture's SetUp before it
        // calls this one, is kept; only an empty setting falls back to dummy.
        if (settings::text("audio.driver").empty()) settings::set("audio.driver", "dummy");
        ASSERT_TRUE(audio::startEngine());
    }
    void TearDown() override {
        audio::freeEngine();
        // Resetting the settings lets the next test start from the defaults, whatever driver this
        // one chose.
        settings::resetToDefaults();
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        writeAll(dir.file(name), bytes);
        return dir.file(name);
    }
    // Polls until the stream reports Stopped, which is where a stream that played out ends; false
    // means it was still going at the timeout.
    static bool playsToTheEnd(audio::StreamHandle h, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitUntil([&] { return audio::activity(h) == audio::Stopped; }, timeout);
    }
};

}  // namespace vd::test
