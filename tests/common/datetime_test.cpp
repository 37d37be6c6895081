/*
 * Tests parseDateTime on the date forms a clock page may give, and the arithmetic of
 * secondsBetween and addSeconds. Parsing accepts dashes, slashes, a T separator, Chinese unit
 * characters, missing seconds or time, packed digits, and surrounding whitespace. It yields
 * nullopt for impossible dates, out-of-range fields, extra parts or text around the date.
 */
#include "common/datetime.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using vd::DateTime;

TEST(DateTime, ReadsTheClockPageForms) {
    struct Case {
        const char* text;
        std::optional<DateTime> value;
    };
    const Case cases[] = {
        {"2026-12-12 14:20:51", DateTime{2026, 12, 12, 14, 20, 51}},
        {"2026/1/2 3:04:05", DateTime{2026, 1, 2, 3, 4, 5}},
        {"  2026-12-12 14:20:51\r\n", DateTime{2026, 12, 12, 14, 20, 51}},
        {"2026-12-12T14:20:51", DateTime{2026, 12, 12, 14, 20, 51}},
        {"2026年12月12日14时20分51秒", DateTime{2026, 12, 12, 14, 20, 51}},
        {"2026年12月12日", DateTime{2026, 12, 12, 0, 0, 0}},
        {"2026-12-12 14:20", DateTime{2026, 12, 12, 14, 20, 0}},
        {"20261212142051", DateTime{2026, 12, 12, 14, 20, 51}},
        {"20240229", DateTime{2024, 2, 29, 0, 0, 0}},
        {"", std::nullopt},
        {"not a date", std::nullopt},
        {"<html>2026-12-12</html>", std::nullopt},
        {"2026-12", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-12-12 24:00:00", std::nullopt},
        {"2026-12-12 14:20:51:07", std::nullopt},
        {"12345", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(vd::parseDateTime(c.text), c.value) << c.text;
}

TEST(DateTime, IntervalsAndArithmetic) {
    DateTime a{2026, 12, 31, 23, 0, 0};
    DateTime b{2027, 1, 1, 0, 15, 0};
    // From 23:00 on December 31 to 00:15 the next day is 75 minutes, or 4500 s; swapping the
    // arguments negates the result.
    EXPECT_EQ(vd::secondsBetween(a, b), 4500);
    EXPECT_EQ(vd::secondsBetween(b, a), -4500);
    EXPECT_EQ(vd::addSeconds(a, 4500), b);
    EXPECT_EQ(vd::addSeconds(b, -4500), a);
    EXPECT_EQ(vd::addSeconds(DateTime{2024, 2, 28, 23, 59, 59}, 1), (DateTime{2024, 2, 29, 0, 0, 0}));
    // 2024 is a leap year, so the span is 366 days of 86400 s.
    EXPECT_EQ(vd::secondsBetween(DateTime{2024, 1, 1, 0, 0, 0}, DateTime{2025, 1, 1, 0, 0, 0}), 366 * 86400);
}

}  // namespace
