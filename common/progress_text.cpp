/*
 * Turns byte counts into the progress strip's whole-percent position and the kilobytes-per-second
 * text.
 */
#include "common/progress_text.h"

#include "common/text.h"

#include <cmath>

namespace vd {

int progressPosition(double done, double total) {
    if (total <= 0) return 0;
    return static_cast<int>(std::trunc(std::round(done / total * 1000.0) / 10.0));
}

std::string kilobytesText(double bytesPerSecond) { return roundedText(bytesPerSecond / 1024.0, 1); }

}  // namespace vd
