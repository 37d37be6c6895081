/*
 * Turns byte counts and second counts into the short texts of the download list. Sizes step from B
 * to KB, MB and GB in units of 1024, and durations split into hours, minutes and seconds.
 */
#include "downloads/size_texts.h"

#include <charconv>
#include <cmath>

namespace vd::downloads {
namespace {

std::string twoDigits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string fixedText(double value, int places) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string formatSize(double bytes) {
    // Anything more than a hair below 1024 stays in bytes, truncated toward zero, so 512.9 gives
    // "512B".
    if (bytes - 1024 < -0.0000001) return std::to_string(static_cast<long long>(bytes)) + "B";
    double kilobytes = std::floor(bytes / 1024);
    // Whole kilobytes up to 1024 stay in KB: 1048576 bytes gives "1024KB". 1572864 gives 1536 KB,
    // fails this test, and becomes "1.5MB" below.
    if (kilobytes <= 1024) return std::to_string(static_cast<long long>(kilobytes)) + "KB";
    if (std::floor(bytes / 1048576) <= 1024) return fixedText(bytes / 1048576, 1) + "MB";
    return fixedText(bytes / 1073741824, 1) + "GB";
}

std::string formatDuration(std::int64_t seconds) {
    if (seconds == 0) return "--:--:--";
    // Hours are not wrapped, so they can pass 99. For example, 3725 gives 01:02:05.
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
}

}  // namespace vd::downloads
