// Reading the stream token that clients append to song URLs: "&" and the
// comma-separated bytes of the current hour enciphered with the byte cipher
// under the token key.
#pragma once

#include "common/datetime.h"

#include <optional>
#include <string>
#include <string_view>

namespace vd::devserver {

// The inverse of encipherBytes: the data bytes, or nothing when the check word
// and the salt disagree or the input is shorter than the 8 bytes they take.
// keyBytes are the key's GBK bytes.
std::optional<std::string> decipherBytes(std::string_view enciphered, std::string_view keyBytes);

// The bytes of a byte list ("12,0,255"); nothing unless it is 1 to 64 decimal
// numbers of 0 to 255 separated by single commas.
std::optional<std::string> parseByteList(std::string_view list);

// Whether the token text (without its "&") names the hour of `now`, or the
// hour before, so a token made just before the hour turned still counts.
// `key` is the setting's text (UTF-8).
bool isCurrentToken(std::string_view token, std::string_view key, const DateTime& now);

}  // namespace vd::devserver
