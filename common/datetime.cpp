/*
 * Parses calendar date-times and does arithmetic on them by turning each date into a day count
 * from 1970-01-01 and back. parseDateTime accepts either a bare run of digits or digit groups
 * split by known separators. Both paths end in validated, which checks each field's range.
 * secondsBetween and addSeconds work on plain second counts, with no time zone and no leap
 * seconds.
 */
#include "common/datetime.h"

#include <array>
#include <string>
#include <vector>

namespace vd {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the previous year and the
    // leap day falls at the end of the year.
    y -= m <= 2;
    // This is floor division, so negative years still land in the right 400-year era.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // doy is the day of the year counted from March 1. For example, March 1 gives (0 + 2) / 5 + 0
    // = 0, and January 1 gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Tracing 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306 and doe = 135080. That gives 4 *
    // 146097 + 135080 = 719468, and subtracting 719468 yields day 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Each term removes the leap days counted so far, so dividing by 365 gives the year within the
    // era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 move back into the next calendar year, which undoes the March-based count.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

long long toSeconds(const DateTime& t) {
    return daysFromCivil(t.year, t.month, t.day) * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must lie in 1 to 12. validated checks the month before it calls this.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// v must hold at least three values. Both callers in parseDateTime guarantee this.
std::optional<DateTime> validated(const std::vector<int>& v) {
    DateTime t;
    t.year = v[0];
    t.month = v[1];
    t.day = v[2];
    if (v.size() > 3) t.hour = v[3];
    if (v.size() > 4) t.minute = v[4];
    if (v.size() > 5) t.second = v[5];
    // Years are kept to 100 to 9999, so two-digit years are refused.
    if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12) return std::nullopt;
    if (t.day < 1 || t.day > daysInMonth(t.year, t.month)) return std::nullopt;
    // No field can be negative, because only digit runs are parsed.
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

bool isSeparator(std::string_view rest, std::size_t& length) {
    // The Chinese separators are matched as UTF-8 byte prefixes, so length is their byte count,
    // not 1.
    static constexpr std::array<std::string_view, 14> separators{"-",  "/",  ".",  " ",  ":",  "T",  "\t",
                                                                 "年", "月", "日", "时", "点", "分", "秒"};
    for (std::string_view s : separators) {
        if (rest.starts_with(s)) {
            length = s.size();
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<DateTime> parseDateTime(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;

    bool allDigits = text.find_first_not_of("0123456789") == std::string_view::npos;
    if (allDigits) {
        // 8 digits give a date, 12 add hour and minute, and 14 add seconds. For example,
        // "20261212142051" gives 2026, 12, 12, 14, 20, 51.
        if (text.size() != 8 && text.size() != 12 && text.size() != 14) return std::nullopt;
        std::vector<int> v{std::stoi(std::string(text.substr(0, 4))), std::stoi(std::string(text.substr(4, 2))),
                           std::stoi(std::string(text.substr(6, 2)))};
        for (std::size_t at = 8; at < text.size(); at += 2) v.push_back(std::stoi(std::string(text.substr(at, 2))));
        return validated(v);
    }

    std::vector<int> values;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] >= '0' && text[i] <= '9') {
            std::size_t begin = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            // A group longer than four digits, or a seventh group, is refused. This keeps stoi far
            // from overflow.
            if (i - begin > 4 || values.size() == 6) return std::nullopt;
            values.push_back(std::stoi(std::string(text.substr(begin, i - begin))));
            continue;
        }
        std::size_t length = 0;
        // Separators may repeat or trail, as "日" and "秒" do at the end of a date; any other
        // character refuses the text.
        if (!isSeparator(text.substr(i), length)) return std::nullopt;
        i += length;
    }
    // At least year, month and day are needed. Hour, minute and second default to zero.
    if (values.size() < 3) return std::nullopt;
    return validated(values);
}

long long secondsBetween(const DateTime& from, const DateTime& to) { return toSeconds(to) - toSeconds(from); }

DateTime addSeconds(const DateTime& at, long long seconds) {
    long long total = toSeconds(at) + seconds;
    // This is floor division, so inDay stays within 0 to 86399. For example, total -1 gives days
    // -1 and inDay 86399, which is 23:59:59 on the day before.
    long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    long long inDay = total - days * 86400;
    DateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(inDay / 3600);
    t.minute = static_cast<int>(inDay / 60 % 60);
    t.second = static_cast<int>(inDay % 60);
    return t;
}

}  // namespace vd
