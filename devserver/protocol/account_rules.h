// The checks that accounts, passwords and e-mail addresses pass before the
// store is asked anything: the same lengths and forbidden characters the
// client applies.
#pragma once

#include <cstddef>
#include <string_view>

namespace vd::devserver {

// Not empty and free of the 38 forbidden tokens (commas, "|", spaces, brackets, ...).
bool isAcceptableText(std::string_view utf8);
// Its GBK byte count lies in [least, most]; false for text without a GBK form.
bool gbkLengthWithin(std::string_view utf8, std::size_t least, std::size_t most);

// Accounts and passwords: acceptable, 6 to 16 GBK bytes.
bool isValidAccountName(std::string_view utf8);
bool isValidPassword(std::string_view utf8);
// Acceptable, holding "@" and ".", at most 64 bytes.
bool isValidEmail(std::string_view utf8);

}  // namespace vd::devserver
