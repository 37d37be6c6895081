// The numbers an update's progress strip shows.
#pragma once

#include "common/text.h"  // roundedText, which the strips' texts use

#include <string>

namespace vd {

// done / total × 100 to the nearest tenth, then cut to its integer part (99.96
// gives 100, 45.67 gives 45); 0 while the total is not known.
int progressPosition(double done, double total);

// Bytes per second as kilobytes to the nearest tenth, without a fraction when
// whole: 153,600 gives "150", 1,536 gives "1.5".
std::string kilobytesText(double bytesPerSecond);

}  // namespace vd
