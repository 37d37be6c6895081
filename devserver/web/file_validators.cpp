/*
 * Builds a file's ETag and Last-Modified from its size and change time. The change time is
 * converted by file_clock::to_sys and formatted by httpDate.
 */
#include "devserver/web/file_validators.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace vd::devserver {
namespace {

// "Sun, 06 Nov 1994 08:49:37 GMT"
std::string httpDate(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // day is midnight UTC of the date of at, and time is the rest of that day, so an instant at
    // 08:49:37.6 prints as 08:49:37.
    const sys_days day = floor<days>(at);
    const year_month_day date(day);
    const hh_mm_ss time(floor<seconds>(at - day));
    char text[40];
    // c_encoding counts Sunday as 0, matching kDays; months run 1 to 12, hence the minus one.
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT", kDays[weekday(day).c_encoding()],
                  static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                  static_cast<int>(date.year()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    return text;
}

}  // namespace

FileValidators validatorsOf(std::uintmax_t size, std::filesystem::file_time_type changed) {
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(changed.time_since_epoch()).count();
    char etag[64];
    // Both parts are unpadded hex inside quotes. A size of 4096 gives "1000-" followed by the
    // nanosecond count since file_clock's epoch.
    std::snprintf(etag, sizeof etag, "\"%jx-%llx\"", size, static_cast<unsigned long long>(nanoseconds));
    const auto system = std::chrono::file_clock::to_sys(changed);
    return {etag, httpDate(std::chrono::time_point_cast<std::chrono::system_clock::duration>(system))};
}

}  // namespace vd::devserver
