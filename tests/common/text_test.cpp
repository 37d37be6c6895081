/*
 * Pins down the text helpers: splitting and cutting strings at separators or between markers,
 * lenient number parsing, locale-free number formatting, ASCII case folding, blank trimming, hex
 * encoding and UTF-8 validation.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Parts = std::vector<std::string>;

TEST(Text, SplitKeepsEmptyParts) {
    struct Case {
        const char* text;
        const char* sep;
        Parts parts;
    };
    // Every case has one more part than it has separators, so empty text is one empty part and a
    // lone separator gives two; a multi-byte separator such as "\r\n" splits as a unit.
    const Case cases[] = {
        {"", "|", {""}},
        {"a", "|", {"a"}},
        {"a|b", "|", {"a", "b"}},
        {"a||b|", "|", {"a", "", "b", ""}},
        {"|", "|", {"", ""}},
        {"登录|成功|12", "|", {"登录", "成功", "12"}},
        {"1,2,3", ",", {"1", "2", "3"}},
        {"a\r\nb", "\r\n", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(vd::splitText(c.text, c.sep), c.parts) << c.text;
}

TEST(Text, CutsAroundSeparatorsAndMarkers) {
    struct Case {
        const char* text;
        const char* sep;
        const char* after;
        const char* before;
    };
    // Without the separator, the whole text counts as "after" and "before" is empty; with it, only
    // the last occurrence splits, so "a.b.mp3" gives "a.b" and "mp3".
    const Case cases[] = {
        {"song", ".", "song", ""},
        {"a.b.mp3", ".", "mp3", "a.b"},
        {"/x/y.mp3", "/", "y.mp3", "/x"},
        {"dir/", "/", "", "dir"},
        {"", ".", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vd::getTextAfterLast(c.text, c.sep), c.after) << c.text;
        EXPECT_EQ(vd::textBeforeLast(c.text, c.sep), c.before) << c.text;
    }

    struct Between {
        const char* page;
        const char* start;
        const char* end;
        const char* value;
    };
    // The value runs from the first start marker to the first end marker after it; a missing
    // marker on either side yields empty, and markers match byte for byte, case included.
    const Between pages[] = {
        {"x最新版本【1.2】updata版本【3】", "最新版本【", "】", "1.2"},
        {"x最新版本【1.2】updata版本【3】", "updata版本【", "】", "3"},
        {"a【】b", "a【", "】", ""},
        {"no markers", "最新版本【", "】", ""},
        {"最新版本【open", "最新版本【", "】", ""},
        {"<STRING>1</STRING>", "<string>", "</string>", ""},  // case-sensitive
    };
    for (const Between& b : pages) EXPECT_EQ(vd::textBetween(b.page, b.start, b.end), b.value) << b.page;
}

TEST(Text, NumbersReadLenientlyAndWriteWithoutLocale) {
    struct Case {
        const char* text;
        double number;
        long long integer;
    };
    // Parsing reads the longest leading number after blanks and ignores the rest: "12.5" is 12 as
    // an integer, ".5" is 0, and "1e3" stops at the e, giving 1. An integer too large for long
    // long clamps to its maximum, while the double keeps 1e20.
    const Case cases[] = {
        {"", 0, 0},     {"abc", 0, 0}, {"12", 12, 12},     {" 12abc", 12, 12},
        {"-5", -5, -5}, {"+7", 7, 7},  {"12.5", 12.5, 12}, {".5", 0.5, 0},
        {"3.", 3, 3},   {"-", 0, 0},   {"1e3", 1, 1},      {"99999999999999999999", 1e20, 9223372036854775807LL},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(vd::parseNumber(c.text), c.number) << c.text;
        EXPECT_EQ(vd::parseInteger(c.text), c.integer) << c.text;
    }

    struct Format {
        double value;
        const char* text;
    };
    // Output has no exponent and no trailing zeros, prints -0 as "0", and uses "." whatever the
    // locale, so 1e20 is written out in full.
    const Format formats[] = {{0, "0"},
                              {-0.0, "0"},
                              {2, "2"},
                              {13.75, "13.75"},
                              {-1.5, "-1.5"},
                              {0.1, "0.1"},
                              {1234567, "1234567"},
                              {100000, "100000"},
                              {1e20, "100000000000000000000"},
                              {0.0001, "0.0001"}};
    for (const Format& f : formats) EXPECT_EQ(vd::formatNumber(f.value), f.text) << f.value;
}

TEST(Text, CaseAndBlanks) {
    // Only the ASCII letters fold; the Chinese bytes must match exactly.
    EXPECT_TRUE(vd::equalsIgnoringCase("系统Dk", "系统dK"));
    EXPECT_FALSE(vd::equalsIgnoringCase("dk", "dkk"));
    EXPECT_TRUE(vd::startsWithIgnoringCase("HTTP://x", "http://"));
    // Spaces, tabs, CR and LF are removed from both ends; blanks inside the text stay.
    EXPECT_EQ(vd::trimBlanks(" \t a b\r\n"), "a b");
    EXPECT_EQ(vd::trimBlanks(" \r\n"), "");
}

TEST(Text, HexAndUtf8) {
    // Bytes above 0x7F are negative chars: they must not spill into the high digit.
    EXPECT_EQ(vd::hexText(std::string("\x00\x1a\xff\x80", 4)), "001aff80");
    EXPECT_EQ(vd::hexText(""), "");

    struct Case {
        std::string text;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"ab", true},
        {"岚川", true},
        {"岚\xE5\xB7", false},  // a character cut short
        {"\xC0\x80", false},    // overlong
        {"a\x80"
         "b",
         false},                      // a lone continuation byte
        {"\xF5\x80\x80\x80", false},  // beyond U+10FFFF
    };
    // The empty string counts as valid; each malformed case must be rejected on its own.
    for (const Case& c : cases) EXPECT_EQ(vd::isUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
