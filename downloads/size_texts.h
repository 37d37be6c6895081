// How the download list and the dialog write sizes and durations.
#pragma once

#include <cstdint>
#include <string>

namespace vd::downloads {

// 1024-based, no space before the unit: 512B, 1024KB, 3.5MB, 1.0GB.
std::string formatSize(double bytes);
// hh:mm:ss with at least two digits each (100:00:00 for 100 hours); 0 gives --:--:--.
std::string formatDuration(std::int64_t seconds);
// value with exactly `places` decimals, "." whatever the locale.
std::string fixedText(double value, int places);

}  // namespace vd::downloads
