/*
 * Tests encipherBytes, makeStreamToken and formatByteList. The fixture installs a fake clock with
 * a fixed tick, and fix() pins the random value r through setCipherRandom. Teardown restores the
 * random source and the settings. Output is eight header bytes, a check word and a salt (each a
 * little-endian 32-bit value), then the masked data. decipher reverses that to check round trips,
 * and a stream token must be "&" followed by the decimal bytes of the enciphered hour.
 */
#include "common/byte_cipher.h"

#include "common/settings.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vd;

// Casting through uint8_t makes bytes above 0x7F read as 128..255 rather than as negative signed
// chars.
std::vector<int> asNumbers(const std::string& bytes) {
    std::vector<int> out;
    for (char c : bytes) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

std::string fromNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) out += static_cast<char>(n);
    return out;
}

// What the server does with a token: recover r and the tick from the check word
// and the salt, mix the key the same way and take the mask off the data.
std::string decipher(const std::string& out, const std::string& key) {
    auto b = asNumbers(out);
    std::uint32_t check = 0;
    std::uint32_t salt = 0;
    for (int i = 0; i < 4; ++i) {
        check |= static_cast<std::uint32_t>(b[i]) << (8 * i);
        salt |= static_cast<std::uint32_t>(b[4 + i]) << (8 * i);
    }
    // The check word is ~r XORed with the salt, so XORing it with the salt and inverting leaves r.
    // A value above 255 means the header does not hold together.
    std::uint32_t r = ~(check ^ salt);
    EXPECT_LE(r, 255u);
    std::uint8_t mask = 0;
    // The mask folds every key byte with a salt byte, cycling over the four salt bytes by key
    // position.
    for (std::size_t i = 0; i < key.size(); ++i) mask ^= static_cast<std::uint8_t>(key[i]) ^ b[4 + i % 4];
    std::string data;
    for (std::size_t i = 8; i < b.size(); ++i) {
        // j carries on from where the key left the salt index. With a 2-byte key the first data
        // byte uses salt byte 2 (0-based), and b[4 + j] ^ r gives back tick byte j, because each
        // salt byte is a tick byte XOR r.
        std::size_t j = (key.size() + (i - 8)) % 4;
        data += static_cast<char>(b[i] ^ mask ^ (b[4 + j] ^ r));
    }
    return data;
}

struct ByteCipher : ::testing::Test {
    // Tick 0x40302010 gives tick bytes 10 20 30 40 in little-endian order, the T used by the
    // hand-worked vectors.
    hooks::FakeClock clock{DateTime{2026, 3, 4, 9, 30, 0}, 0x40302010};
    hooks::ScopedClock installed{clock};
    void fix(int r) {
        setCipherRandom([r] { return r; });
    }
    // Teardown puts back the default random source and settings, because tests change both r and
    // token.key.
    ~ByteCipher() override {
        setCipherRandom(nullptr);
        settings::resetToDefaults();
    }
};

TEST_F(ByteCipher, HandWorkedVectors) {
    // Tick bytes T = 10 20 30 40, r = 7, so the salt S = 17 27 37 47 and the check
    // word is ~7 ^ 0x47372717 = 0xB8C8D8EF.
    fix(7);
    struct Case {
        const char* key;
        std::string data;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // "AB" mixes to 41^17, 42^27 = 56, 65: mask 33. j runs on to 3 and 4:
        // 31^33^30 = 32, 32^33^40 = 41.
        {"AB", "12", {0xEF, 0xD8, 0xC8, 0xB8, 0x17, 0x27, 0x37, 0x47, 0x32, 0x41}},
        // Five key bytes: j wraps to 1, so the first data byte takes T[2]:
        // mask = 61^62^63^64^65 ^ S2^S3^S4 = 61^57 = 36; 00^36^20 = 16.
        {"abcde", std::string(1, '\0'), {0xEF, 0xD8, 0xC8, 0xB8, 0x17, 0x27, 0x37, 0x47, 0x16}},
    };
    for (const Case& c : cases) EXPECT_EQ(asNumbers(encipherBytes(c.data, c.key)), c.expected) << c.key;
}

TEST_F(ByteCipher, OutputCarriesTheCheckWordAndTheSalt) {
    // Advancing by 997 ms each round changes the tick bytes, and with them the header, from round
    // to round.
    for (std::size_t n : {1u, 2u, 7u, 64u}) {
        for (int round = 0; round < 20; ++round) {
            clock.advance(997);
            std::string data(n, static_cast<char>('0' + round % 10));
            std::string out = encipherBytes(data, {});
            ASSERT_EQ(out.size(), n + 8);
            auto b = asNumbers(out);
            std::uint32_t tick = clock.tickMs();
            // With salt byte i equal to tick byte i ^ r, check byte 0 reduces to ~tick byte 0. The
            // upper three check bytes reduce to 255 minus their salt bytes, whatever r is.
            EXPECT_EQ(b[0], static_cast<std::uint8_t>(~tick));
            for (int i = 1; i < 4; ++i) EXPECT_EQ(b[i], 255 - b[4 + i]);
            int r = b[4] ^ static_cast<std::uint8_t>(tick);
            for (int i = 1; i < 4; ++i) EXPECT_EQ(b[4 + i] ^ static_cast<std::uint8_t>(tick >> (8 * i)), r);
            EXPECT_GE(r, 2);
            EXPECT_LE(r, 255);
            // An empty key argument makes encipherBytes use the "token.key" setting.
            EXPECT_EQ(decipher(out, settings::text("token.key")), data);
        }
    }
}

TEST_F(ByteCipher, EmptyDataOrKeyGivesNothing) {
    EXPECT_EQ(encipherBytes("", {}), "");
    // An empty configured key, or a key with no GBK bytes, gives an empty string.
    settings::set("token.key", "");
    EXPECT_EQ(encipherBytes("9", {}), "");
    EXPECT_EQ(encipherBytes("9", "😀"), "") << "a key without GBK bytes";
}

TEST_F(ByteCipher, TheKeyIsTakenAsGbk) {
    fix(100);
    // The key is converted to GBK before mixing, so deciphering with the GBK bytes gives back the
    // data.
    std::string gbkKey = "\xD2\xF4\xC0\xD6";  // 音乐
    EXPECT_EQ(decipher(encipherBytes("12", "音乐"), gbkKey), "12");
}

TEST_F(ByteCipher, TheDefaultKeyComesFromTheSettings) {
    fix(9);
    std::string withDefault = encipherBytes("5", {});
    EXPECT_EQ(withDefault, encipherBytes("5", settings::text("token.key")));
    EXPECT_EQ(settings::text("token.key").size(), 24u);
    // Another 24-byte key with the same data, r and tick must change the output, which shows the
    // setting is read on each call.
    settings::set("token.key", "another key of 24 bytes!");
    EXPECT_NE(encipherBytes("5", {}), withDefault);
}

TEST_F(ByteCipher, TheTokenIsTheHourEnciphered) {
    struct Case {
        int hour;
        std::size_t numbers;
    };
    // Hours 0..9 are one digit and encipher to 1 + 8 = 9 bytes; hours 10..23 give 10.
    for (Case c : {Case{0, 9}, Case{9, 9}, Case{10, 10}, Case{23, 10}}) {
        clock.setLocal(DateTime{2026, 3, 4, c.hour, 59, 59});
        std::string token = makeStreamToken();
        ASSERT_EQ(token.substr(0, 1), "&") << c.hour;
        std::string list = token.substr(1);
        std::vector<int> numbers;
        std::size_t from = 0;
        // Split on commas, taking each piece before a comma and then the tail after the last one.
        for (std::size_t comma; (comma = list.find(',', from)) != std::string::npos; from = comma + 1)
            numbers.push_back(std::stoi(list.substr(from, comma - from)));
        numbers.push_back(std::stoi(list.substr(from)));
        ASSERT_EQ(numbers.size(), c.numbers) << token;
        // Formatting the parsed numbers again must give the token back exactly, which rules out
        // padding, spaces and leading zeros.
        EXPECT_EQ(token, "&" + formatByteList(fromNumbers(numbers))) << "no padding, no spaces";
        EXPECT_EQ(decipher(fromNumbers(numbers), settings::text("token.key")), std::to_string(c.hour));
    }
}

TEST_F(ByteCipher, TokensDifferFromCallToCall) {
    std::set<std::string> tokens;
    for (int i = 0; i < 20; ++i) {
        // Each call moves the tick by 1 ms, so the header changes even if r repeats; 20 calls must
        // give 20 distinct tokens.
        clock.advance(1);
        tokens.insert(makeStreamToken());
    }
    EXPECT_EQ(tokens.size(), 20u);
}

TEST(FormatByteList, DecimalsJoinedByCommas) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    // Each byte prints as unsigned decimal, so 0x80 and 0xFF give 128 and 255, a zero byte gives
    // "0", and empty input gives empty text.
    const Case cases[] = {
        {"", ""},        {std::string(1, '\0'), "0"},
        {"\xFF", "255"}, {std::string("\x01\x00\x7F\x80\xFF", 5), "1,0,127,128,255"},
        {"09", "48,57"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatByteList(c.bytes), c.text);
}

}  // namespace
