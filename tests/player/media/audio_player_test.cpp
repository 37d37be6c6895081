/*
 * Exercises AudioPlayer on the dummy audio driver: which source createStream opens, a stream's
 * time texts and seek table, colour component extraction, and tags, volumes and restarting. Each
 * test gets a fresh player and temporary directory, and TearDown frees the player before restoring
 * default settings. Sounds of known lengths made by test::sineWav let a stream's length in seconds
 * show which source was taken.
 */
#include "player/media/audio_player.h"

#include "common/gbk.h"
#include "common/settings.h"
#include "common/time_text.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/http_test_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace vd;
using test::HttpTestServer;

struct AudioPlayerTest : ::testing::Test {
    test::TempDir dir;
    AudioPlayer player;
    void SetUp() override {
        // Set before init so the player starts on the dummy driver; the ASSERT ends the test early
        // if init fails.
        settings::set("audio.driver", "dummy");
        ASSERT_TRUE(player.init());
    }
    void TearDown() override {
        player.free();
        settings::resetToDefaults();
    }
    // length() answers in bytes, and bytesToSeconds turns that into seconds, so the two-second
    // memory sound reads 2.
    double seconds(AudioPlayer::Handle h) { return player.bytesToSeconds(h, player.length(h)); }
};

TEST_F(AudioPlayerTest, CreateStreamTriesAnExistingFileThenMemoryThenTheUrl) {
    // Three sounds of different lengths tell which source was opened.
    std::string file = dir.file("one second.wav");
    test::writeAll(file, test::sineWav(440, 1));
    const std::string memory = test::sineWav(440, 2);
    HttpTestServer server(test::sineWav(440, 3));
    std::string broken = dir.file("broken.mp3");
    test::writeAll(broken, "this is no sound");
    std::string missing = dir.file("missing.wav");

    struct Case {
        std::string file;
        std::string memory;
        std::string url;
        double seconds;  // 0: no stream
    };
    // In this table an existing file is tried first, then non-empty memory, then the URL, and a
    // missing file falls through to the next source. Nothing usable gives handle 0. The broken
    // file ends the search with no stream even though memory and a URL are offered.
    const Case cases[] = {
        {file, memory, server.url(), 1},
        {missing, memory, server.url(), 2},
        {missing, "", server.url(), 3},
        {server.url(), "", server.url(), 3},  // the same text as file and URL
        {file, "", file, 1},
        {missing, "", missing, 0},
        {"", "", "", 0},
        {broken, memory, server.url(), 0},  // an existing file that does not decode stops there
    };
    for (const Case& c : cases) {
        auto h = player.createStream(c.file, c.memory, c.url);
        if (c.seconds == 0) {
            EXPECT_EQ(h, 0u) << c.file;
            continue;
        }
        ASSERT_NE(h, 0u) << c.file;
        EXPECT_DOUBLE_EQ(seconds(h), c.seconds) << c.file;
        EXPECT_TRUE(player.freeStream(h));
    }
    // The server must have been asked at least once, so the 3-second results came over HTTP.
    EXPECT_GT(server.requests(), 0);
}

TEST_F(AudioPlayerTest, TimeTextsOfStreamsAndOfAStreamThatDidNotOpen) {
    // The file is missing, so the 65.4-second sound comes from memory. Its length text truncates
    // to 01:05, giving whole minutes 1 and seconds part 5.
    auto h = player.createStream(dir.file("missing"), test::sineWav(440, 65.4, 8000, 1));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(player.lengthText(h), "01:05");
    EXPECT_EQ(player.lengthMinutes(h), 1);
    EXPECT_EQ(player.lengthSecondsPart(h), 5);
    EXPECT_EQ(player.positionText(h), "00:00");
    EXPECT_EQ(player.positionMinutes(h), 0);
    EXPECT_EQ(player.positionSecondsPart(h), 0);
    // The seek table: one byte position per whole second.
    EXPECT_EQ(player.secondsToBytes(h, 1), 44100 * 4);
    EXPECT_EQ(player.secondsToBytes(h, 65), 65 * 44100 * 4);

    EXPECT_FALSE(player.play(0));
    // Handle 0 means no stream. Its seconds part is -1, which the minutes:seconds format prints as
    // 00:0-1, and isFailedLengthText recognises that text.
    EXPECT_EQ(player.lengthText(0), "00:0-1");
    EXPECT_EQ(player.lengthMinutes(0), 0);
    EXPECT_EQ(player.lengthSecondsPart(0), -1);
    EXPECT_EQ(player.positionText(0), "00:0-1");
    EXPECT_TRUE(isFailedLengthText(player.lengthText(0)));
    // Part 0 gives whole minutes (0 for 59.9) and part 1 the truncated seconds (59).
    EXPECT_EQ(player.splitSeconds(59.9, 0), 0);
    EXPECT_EQ(player.splitSeconds(59.9, 1), 59);
}

TEST_F(AudioPlayerTest, AUrlWithoutALengthGivesAFailedLengthText) {
    // Served without a length, the stream still opens, but its length text is the failed one.
    HttpTestServer server(test::sineWav(440, 1), HttpTestServer::Mode::WithoutLength);
    auto h = player.createStream(server.url(), {}, server.url());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(player.lengthText(h), "00:0-1");
}

TEST_F(AudioPlayerTest, ColourComponents) {
    struct Case {
        std::int64_t colour;
        int part;
        int value;
    };
    // Part 1 takes the lowest byte, 2 the middle and 3 the third, while parts 0 and 4 give 0; for
    // 0x123456 that is 0x56, 0x34 and 0x12.
    const Case cases[] = {
        {0x0000FF, 1, 255},  {0xFF0000, 3, 255},  {0x0000FF, 4, 0}, {0x123456, 1, 0x56},
        {0x123456, 2, 0x34}, {0x123456, 3, 0x12}, {0x123456, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player.colourComponent(c.colour, c.part), c.value) << c.colour << " " << c.part;
}

TEST_F(AudioPlayerTest, RarelyUsedOperationsAnswerWhatTheEngineKnows) {
    // An ID3v1 block behind the sound: "TAG", then the title in the program's code page.
    std::string block = "TAG" + *gbk::fromUtf8("夜曲");
    block.resize(128, '\0');
    auto h = player.createStream("", test::sineWav(440, 0.5) + block);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(player.tags(h), "TAG夜曲");
    // The same sound without the block has empty tags.
    EXPECT_EQ(player.tags(player.createStream("", test::sineWav(440, 0.5))), "");

    float volume = 0;
    EXPECT_TRUE(player.setVolume(h, 0.3f));
    EXPECT_TRUE(player.volume(h, volume));
    EXPECT_FLOAT_EQ(volume, 0.3f);
    EXPECT_TRUE(player.setMasterVolume(0.5f));
    EXPECT_FLOAT_EQ(player.masterVolume(), 0.5f);
    EXPECT_GE(player.cpuUsage(), 0.0f);
    EXPECT_FALSE(player.init()) << "already started";
    // After free, masterVolume reads -1 and the earlier handle no longer yields tags.
    player.free();
    EXPECT_EQ(player.masterVolume(), -1.0f);
    EXPECT_EQ(player.tags(h), "");
}

}  // namespace
