#include "common/time_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vd {

int splitSeconds(double seconds, int part) {
    if (!std::isfinite(seconds)) return 0;
    double value = std::trunc(part == 0 ? seconds / 60 : std::fmod(seconds, 60));
    // A length read from a crafted file may be out of range for an int.
    return static_cast<int>(std::clamp(value, double{INT_MIN}, double{INT_MAX}));
}

namespace {
std::string twoDigits(int part) {
    std::string digits = std::to_string(part);
    return part < 10 ? "0" + digits : digits;
}
}  // namespace

std::string mediaTimeText(double seconds) {
    return twoDigits(splitSeconds(seconds, 0)) + ":" + twoDigits(splitSeconds(seconds, 1));
}

bool isFailedLengthText(const std::string& lengthText) { return lengthText.empty() || lengthText.ends_with("-1"); }

}  // namespace vd
