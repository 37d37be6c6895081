// Minutes-and-seconds texts of the media players ("01:05", "100:00", "00:0-1").
#pragma once

#include <string>

namespace vd {

// The parts splitSeconds gives; any part other than kMinutes gives the seconds.
namespace time_part {
inline constexpr int kMinutes = 0;
inline constexpr int kSeconds = 1;
}  // namespace time_part

// Part 0: whole minutes of seconds; any other part: whole seconds within the minute.
// Both are cut toward zero and keep the sign, so -1 s gives 0 and -1.
int splitSeconds(double seconds, int part);

// minutes ":" seconds, each with a leading "0" below 10, the minutes never cut to two
// digits. An unknown length (-1 s) gives "00:0-1".
std::string mediaTimeText(double seconds);

// A length text that is empty or ends in "-1" belongs to a stream that did not open.
bool isFailedLengthText(const std::string& lengthText);

}  // namespace vd
