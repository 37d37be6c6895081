// Text helpers shared by the subsystems. All texts are UTF-8; searches are
// byte searches, so a separator never matches inside a multi-byte character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vd {

// Splits at every occurrence of separator, keeping empty parts: "a||b" gives
// "a", "", "b"; the empty text gives one empty part.
std::vector<std::string> splitText(std::string_view text, std::string_view separator);

// The part after the last occurrence of separator; the whole text when it does not occur.
std::string getTextAfterLast(std::string_view text, std::string_view separator);

// The part before the last occurrence of separator; empty when it does not occur.
std::string textBeforeLast(std::string_view text, std::string_view separator);

// The text after the first `start` up to the first `end` behind it (case-sensitive);
// empty when either marker is missing.
std::string textBetween(std::string_view page, std::string_view start, std::string_view end);

// Lenient number reading: leading blanks, an optional sign, digits with an optional
// fraction; whatever follows is ignored. Text that does not start with a number gives 0.
double parseNumber(std::string_view text);

// Like parseNumber but stops at the decimal point; saturates at the 64-bit limits.
long long parseInteger(std::string_view text);

// Shortest decimal text that reads back as the same value, with "." whatever the
// locale and no exponent: 2 gives "2", 13.75 gives "13.75", 1e5 "100000".
std::string formatNumber(double value);
// value to `places` decimals (half away from zero), without trailing zeros.
std::string roundedText(double value, int places);

// ASCII case-insensitive equality (names of ini sections and keys, URL schemes).
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Removes spaces, tabs, CR and LF at both ends.
std::string_view trimBlanks(std::string_view text);

// The value of one hexadecimal digit; -1 for any other character.
int hexDigitValue(char c);
// Each byte as two lowercase hexadecimal digits.
std::string hexText(std::string_view bytes);
// Every "%XX" (two hexadecimal digits) as the byte it names; the rest as it is.
std::string percentDecode(std::string_view text);
// Bytes of the well-formed UTF-8 character that starts at text[at]; 0 when none does.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);
// Whether the whole text is well-formed UTF-8.
bool isUtf8(std::string_view text);

}  // namespace vd
