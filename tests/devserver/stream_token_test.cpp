// The server's reading of the stream token against the client's own cipher.
#include "devserver/web/stream_token.h"

#include "common/byte_cipher.h"
#include "common/gbk.h"
#include "common/settings.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <random>

namespace vd::test {
namespace {

using devserver::decipherBytes;
using devserver::isCurrentToken;
using devserver::parseByteList;

struct StreamToken : ::testing::Test {
    ~StreamToken() override {
        setCipherRandom(nullptr);
        settings::resetToDefaults();
    }
};

TEST_F(StreamToken, DeciphersWhatTheClientEnciphers) {
    std::mt19937 random(7);
    hooks::FakeClock clock(DateTime{2026, 3, 4, 9, 30, 0}, 0);
    hooks::ScopedClock installed(clock);
    // Key lengths that start the data on each of the four tick bytes; every r from 2 to 255.
    for (std::string key : {"Vd8#qT3m!Lr6@Zx1$Wn5%Kp2", "abcde", "ab", "xyz", "k"}) {
        for (int r = 2; r <= 255; ++r) {
            setCipherRandom([r] { return r; });
            clock.advance(random() % 100000);
            std::string data(1 + random() % 12, '\0');
            for (char& c : data) c = static_cast<char>(random());
            std::string enciphered = encipherBytes(data, key);
            ASSERT_EQ(decipherBytes(enciphered, key), data) << key << " r=" << r;
        }
    }
}

TEST_F(StreamToken, RefusesWhatNoClientMakes) {
    const std::string key = "Vd8#qT3m!Lr6@Zx1$Wn5%Kp2";
    std::string good = encipherBytes("9", key);
    ASSERT_TRUE(decipherBytes(good, key));
    EXPECT_FALSE(decipherBytes(good.substr(0, 8), key));  // no data
    EXPECT_FALSE(decipherBytes("", key));
    std::string badCheck = good;
    badCheck[3] = static_cast<char>(badCheck[3] ^ 0x01);  // upper byte of NOT r must be all ones
    EXPECT_FALSE(decipherBytes(badCheck, key));
    std::string rIsOne = good;  // check word for r = 1
    for (int i = 0; i < 4; ++i)
        rIsOne[i] = static_cast<char>((i == 0 ? 0xFE : 0xFF) ^ static_cast<unsigned char>(good[4 + i]));
    EXPECT_FALSE(decipherBytes(rIsOne, key));
}

TEST_F(StreamToken, ByteListsAreStrict) {
    EXPECT_EQ(parseByteList("0,255,7"), std::string("\x00\xFF\x07", 3));
    for (const char* bad : {"", ",", "1,", ",1", "1,,2", "256", "-1", "1 ,2", "0x1", "1234", "a"})
        EXPECT_FALSE(parseByteList(bad)) << bad;
    std::string many;
    for (int i = 0; i < 65; ++i) many += (i ? ",1" : "1");
    EXPECT_FALSE(parseByteList(many));
}

TEST_F(StreamToken, OnlyTheCurrentOrThePreviousHourCounts) {
    hooks::FakeClock clock(DateTime{2026, 3, 4, 0, 10, 0}, 12345);
    hooks::ScopedClock installed(clock);
    const std::string key = settings::text("token.key");
    const std::string token = makeStreamToken().substr(1);  // made at 0 o'clock
    EXPECT_TRUE(isCurrentToken(token, key, DateTime{2026, 3, 4, 0, 59, 0}));
    EXPECT_TRUE(isCurrentToken(token, key, DateTime{2026, 3, 4, 1, 5, 0}));
    EXPECT_FALSE(isCurrentToken(token, key, DateTime{2026, 3, 4, 2, 0, 0}));
    EXPECT_FALSE(isCurrentToken(token, key, DateTime{2026, 3, 3, 23, 0, 0}));
    EXPECT_FALSE(isCurrentToken(token, "Vd8#qT3m!Lr6@Zx1$Wn5%Kp3", DateTime{2026, 3, 4, 0, 59, 0}));

    // Two digits at 23 o'clock; the day turning over still takes it for one hour.
    clock.setLocal(DateTime{2026, 3, 4, 23, 59, 0});
    const std::string late = makeStreamToken().substr(1);
    EXPECT_EQ(std::count(late.begin(), late.end(), ','), 9);
    EXPECT_TRUE(isCurrentToken(late, key, DateTime{2026, 3, 5, 0, 1, 0}));
    EXPECT_FALSE(isCurrentToken(late, key, DateTime{2026, 3, 5, 1, 1, 0}));
}

}  // namespace
}  // namespace vd::test
