#include "common/time_text.h"

#include <cmath>

namespace vd {

int splitSeconds(double seconds, int part) {
    if (!std::isfinite(seconds)) return 0;
    double value = part == 0 ? seconds / 60 : std::fmod(seconds, 60);
    return static_cast<int>(std::trunc(value));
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

bool isFailedLengthText(const std::string& lengthText) {
    return lengthText.empty() || lengthText.ends_with("-1");
}

}  // namespace vd
