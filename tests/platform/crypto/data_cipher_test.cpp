/*
 * Tests the encryptData/decryptData pair. A sealed block starts with a fixed four-byte tag whose
 * last byte is the version. The damage cases assume a nonce from byte 4, ciphertext by byte 16 and
 * an authentication tag at the end. Empty input maps to empty output, and any change to the block
 * or key yields no value instead of wrong bytes.
 */
#include "platform/crypto/data_cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vd::crypto::decryptData;
using vd::crypto::encryptData;

const std::string kKey = "kq7^Zr!m2%Tb@w9#Lx4=";

TEST(DataCipher, BlocksComeBackExactly) {
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    // The blocks are a single byte, an embedded NUL, every byte value, 100,000 repeats of one
    // byte, and UTF-8 text with CR LF.
    const std::string blocks[] = {"x", std::string("a\0b", 3), binary, std::string(100000, '\xA4'),
                                  "|a.b|01:05|||/音乐/a.b.mp3\r\n"};
    for (const std::string& plain : blocks) {
        auto sealed = encryptData(plain, kKey);
        ASSERT_TRUE(sealed) << plain.size();
        // Long enough that random output cannot hold it by chance.
        if (plain.size() >= 8) {
            // For plain text of 8 to 15 bytes, substr(0, 16) is the whole text.
            EXPECT_EQ(sealed->find(plain.substr(0, 16)), std::string::npos) << "plain bytes show through";
        }
        EXPECT_EQ(decryptData(*sealed, kKey), plain) << plain.size();
    }
}

TEST(DataCipher, AnEmptyBlockStaysEmpty) {
    // An empty block gives an empty string, not a failure, in both directions.
    EXPECT_EQ(encryptData("", kKey), std::string());
    EXPECT_EQ(decryptData("", kKey), std::string());
}

TEST(DataCipher, EachEncryptionDrawsAFreshNonce) {
    auto one = encryptData("the same playlist", kKey);
    auto two = encryptData("the same playlist", kKey);
    ASSERT_TRUE(one && two);
    // Identical input sealing to different blocks shows each call uses a new nonce.
    EXPECT_NE(*one, *two);
    EXPECT_EQ(one->substr(0, 4), std::string("VDC\x01", 4));
}

TEST(DataCipher, DamagedForeignOrWronglyKeyedBlocksAreRefused) {
    const std::string plain = "1|专辑一\r\n2|专辑二\r\n";
    const std::string sealed = *encryptData(plain, kKey);
    // Flips the lowest bit of the byte at `at`, leaving the length unchanged.
    auto flipped = [&](std::size_t at) {
        std::string s = sealed;
        s[at] = static_cast<char>(s[at] ^ 0x01);
        return s;
    };
    struct Case {
        const char* what;
        std::string block;
        std::string key;
    };
    const Case cases[] = {
        {"version byte", flipped(3), kKey},
        {"nonce", flipped(4), kKey},
        {"ciphertext", flipped(16), kKey},
        {"tag", flipped(sealed.size() - 1), kKey},
        {"cut short", sealed.substr(0, sealed.size() - 1), kKey},
        {"a byte more", sealed + "x", kKey},
        {"header only", sealed.substr(0, 32), kKey},
        {"plain text", plain, kKey},
        {"other key", sealed, "kq7^Zr!m2%Tb@w9#Lx4"},
        {"empty key", sealed, ""},
    };
    // After every case is refused, the untouched block still opens, so each refusal comes from the
    // change alone.
    for (const Case& c : cases) EXPECT_FALSE(decryptData(c.block, c.key)) << c.what;
    EXPECT_EQ(decryptData(sealed, kKey), plain);
}

}  // namespace
