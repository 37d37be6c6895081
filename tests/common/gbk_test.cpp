/*
 * Tests vd::gbk conversions between UTF-8 and GBK. fromUtf8 and toUtf8 give an empty optional for
 * text with no form in the other encoding, and byteLength gives the GBK size or nothing.
 * toUtf8Lossy puts U+FFFD in place of each invalid or cut-off sequence and keeps the rest.
 */
#include "common/gbk.h"

#include <gtest/gtest.h>

namespace {

struct Known {
    const char* utf8;
    const char* gbk;
};

TEST(Gbk, KnownTextsEncodeAndDecodeBothWays) {
    const Known cases[] = {
        {"", ""},
        {"abc|123", "abc|123"},
        {"中文", "\xD6\xD0\xCE\xC4"},
        {"岚川", "\xE1\xB0\xB4\xA8"},
        {"温馨提示：", "\xCE\xC2\xDC\xB0\xCC\xE1\xCA\xBE\xA3\xBA"},
        {"配置.ini", "\xC5\xE4\xD6\xC3.ini"},
        {"€", "\x80"},       // code page 936's single-byte euro
        {"礭", "\xB5\x5D"},  // trail byte is "]"
        {"讄", "\xD7\x7C"},  // trail byte is "|"
    };
    // Each case is checked both ways, and byteLength must equal the GBK byte count without
    // encoding.
    for (const Known& c : cases) {
        auto encoded = vd::gbk::fromUtf8(c.utf8);
        ASSERT_TRUE(encoded) << c.utf8;
        EXPECT_EQ(*encoded, c.gbk) << c.utf8;
        auto decoded = vd::gbk::toUtf8(c.gbk);
        ASSERT_TRUE(decoded) << c.utf8;
        EXPECT_EQ(*decoded, c.utf8);
        EXPECT_EQ(vd::gbk::byteLength(c.utf8), std::string(c.gbk).size()) << c.utf8;
    }
}

TEST(Gbk, TextWithoutGbkFormIsRefusedNotReplaced) {
    // Emoji and Korean have no GBK form, and malformed UTF-8 is refused as well. Both calls must
    // refuse rather than substitute.
    for (const char* text : {"😀", "ok 😀", "\xC3\x28" /* bad UTF-8 */, "한국어", "\xE4\xB8"}) {
        EXPECT_FALSE(vd::gbk::fromUtf8(text)) << text;
        EXPECT_FALSE(vd::gbk::byteLength(text)) << text;
    }
}

TEST(Gbk, InvalidBytesAreRefusedOrMarked) {
    EXPECT_FALSE(vd::gbk::toUtf8("\xFF"));
    EXPECT_FALSE(vd::gbk::toUtf8("ab\xD6"));  // cut in the middle of a character
    EXPECT_EQ(vd::gbk::toUtf8Lossy("a\xFF"
                                   "b\xD6\xD0"),
              "a\xEF\xBF\xBD"
              "b中");
    // A lead byte with no trail at the end becomes one replacement character, not an error.
    EXPECT_EQ(vd::gbk::toUtf8Lossy("ab\xD6"), "ab\xEF\xBF\xBD");
}

TEST(Gbk, LongTextRoundTrips) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "岚川DJ音乐-播放器|";
    auto encoded = vd::gbk::fromUtf8(text);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(encoded->size(), 2000u * 18u);  // 6 characters of 2 bytes, 6 of 1
    // Decoding the encoded text must give back the original exactly.
    EXPECT_EQ(vd::gbk::toUtf8(*encoded), text);
}

}  // namespace
