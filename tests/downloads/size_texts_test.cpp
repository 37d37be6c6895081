/*
 * Checks the texts that downloads::formatSize and formatDuration give against tables of exact
 * expected strings.
 */
#include "downloads/size_texts.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

TEST(SizeTexts, FormatSizeStepsUpAt1024OfEachUnit) {
    struct Case {
        double bytes;
        const char* text;
    };
    // A unit holds up to 1024 of itself, so 1048576 bytes is still 1024KB and MB starts at
    // 1049600; MB and GB show one decimal, and GB is the last unit.
    for (Case c : {Case{0, "0B"},
                   {512, "512B"},
                   {1023, "1023B"},
                   {1024, "1KB"},
                   {1048575, "1023KB"},
                   {1048576, "1024KB"},
                   {1049600, "1.0MB"},
                   {3670016, "3.5MB"},
                   {5000000, "4.8MB"},
                   {1073741824, "1024.0MB"},
                   {1074790400, "1.0GB"},
                   {5.0 * 1099511627776.0, "5120.0GB"}})
        EXPECT_EQ(downloads::formatSize(c.bytes), c.text) << c.bytes;
}

TEST(SizeTexts, FormatDurationCountsHoursBeyondTwoDigits) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // Zero seconds reads as dashes, and 360000 seconds is 100 hours, three digits.
    for (Case c : {Case{0, "--:--:--"},
                   {1, "00:00:01"},
                   {59, "00:00:59"},
                   {3600, "01:00:00"},
                   {3725, "01:02:05"},
                   {216000, "60:00:00"},
                   {360000, "100:00:00"}})
        EXPECT_EQ(downloads::formatDuration(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace vd::test
