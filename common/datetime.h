// Calendar date-times without a time zone, as the server clock page and the
// local clock give them.
#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace vd {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    auto operator<=>(const DateTime&) const = default;
};

// Reads year, month, day and optionally hour, minute and second, in that order:
// "2026-12-12 14:20:51", "2026/12/12 14:20", "2026年12月12日14时20分51秒",
// "2026-12-12T14:20:51", "20261212" or "20261212142051". Anything else, or a
// value out of range, gives no date.
std::optional<DateTime> parseDateTime(std::string_view text);

// Seconds from `from` to `to` (negative when `to` is earlier).
long long secondsBetween(const DateTime& from, const DateTime& to);

DateTime addSeconds(const DateTime& at, long long seconds);

}  // namespace vd
