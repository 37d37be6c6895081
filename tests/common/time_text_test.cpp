/*
 * Checks media time text: minutes and truncated seconds as mm:ss, splitting seconds into parts,
 * and recognising the text a failed open leaves.
 */
#include "common/time_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TimeText, MinutesAndSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are truncated and minutes are not capped, so 3725 s is 62 min 5 s; -1 splits into 0
    // min and -1 s, which formats as "00:0-1".
    const Case cases[] = {
        {0, "00:00"},   {9.99, "00:09"}, {59.9, "00:59"},  {60, "01:00"},  {65.4, "01:05"},
        {600, "10:00"}, {3725, "62:05"}, {6000, "100:00"}, {-1, "00:0-1"},  // an unknown length
    };
    for (const Case& c : cases) EXPECT_EQ(vd::mediaTimeText(c.seconds), c.text) << c.seconds;
}

TEST(TimeText, SplitSecondsCutsTowardZero) {
    // Part 0 gives whole minutes, and parts 1, 2 and 7 all give the remainder, both truncated
    // toward zero: -61 is -1 min and -1 s, and 125 is 2 min and 5 s.
    EXPECT_EQ(vd::splitSeconds(59.9, 0), 0);
    EXPECT_EQ(vd::splitSeconds(59.9, 1), 59);
    EXPECT_EQ(vd::splitSeconds(-1, 0), 0);
    EXPECT_EQ(vd::splitSeconds(-1, 1), -1);
    EXPECT_EQ(vd::splitSeconds(-61, 0), -1);
    EXPECT_EQ(vd::splitSeconds(-61, 2), -1);
    EXPECT_EQ(vd::splitSeconds(125, 7), 5);
    EXPECT_EQ(vd::splitSeconds(1e300, 0), INT_MAX) << "out of range is clamped, not undefined";
    EXPECT_EQ(vd::splitSeconds(-1e300, 0), INT_MIN);
}

TEST(TimeText, FailedOpenIsEmptyOrEndsInMinusOne) {
    EXPECT_TRUE(vd::isFailedLengthText(""));
    EXPECT_TRUE(vd::isFailedLengthText(vd::mediaTimeText(-1)));
    EXPECT_FALSE(vd::isFailedLengthText("00:00"));
    EXPECT_FALSE(vd::isFailedLengthText("62:05"));
}

}  // namespace
