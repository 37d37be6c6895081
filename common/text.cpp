/*
 * Implements the byte-level text helpers declared in text.h: splitting and slicing at separators,
 * lenient number reading and writing, ASCII case folding, trimming, hex and percent decoding, and
 * UTF-8 well-formedness checks. parseNumber and parseInteger share leadingNumber, which cuts out
 * the sign-and-digits prefix before std::from_chars reads it. percentDecode relies on
 * hexDigitValue, and isUtf8 walks the text one character at a time with utf8SequenceLength. No
 * function keeps state; all take string_views, and all but trimBlanks return owned strings, while
 * trimBlanks returns a view into its argument.
 */
#include "common/text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vd {

std::vector<std::string> splitText(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator would be found at `from` every time without advancing, so it is treated
    // as never occurring and the whole text is the single part.
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(from));
            return parts;
        }
        parts.emplace_back(text.substr(from, at - from));
        // The search resumes past the whole separator, so occurrences never overlap: "aaa" split
        // at "aa" gives "" and "a".
        from = at + separator.size();
    }
}

std::string getTextAfterLast(std::string_view text, std::string_view separator) {
    // An empty separator counts as absent, so the whole text comes back rather than the empty tail
    // that rfind("") would give.
    std::size_t at = separator.empty() ? std::string_view::npos : text.rfind(separator);
    if (at == std::string_view::npos) return std::string(text);
    return std::string(text.substr(at + separator.size()));
}

std::string textBeforeLast(std::string_view text, std::string_view separator) {
    // As in getTextAfterLast, an empty separator counts as absent, which here gives the empty
    // text.
    std::size_t at = separator.empty() ? std::string_view::npos : text.rfind(separator);
    if (at == std::string_view::npos) return {};
    return std::string(text.substr(0, at));
}

std::string textBetween(std::string_view page, std::string_view start, std::string_view end) {
    std::size_t at = page.find(start);
    if (at == std::string_view::npos) return {};
    // `end` is looked for only behind `start`: page "x]a[b]" with markers "[" and "]" gives "b".
    std::string_view rest = page.substr(at + start.size());
    std::size_t stop = rest.find(end);
    if (stop == std::string_view::npos) return {};
    return std::string(rest.substr(0, stop));
}

namespace {

// The leading number of text: sign, digits and (when allowFraction) a fraction.
std::string_view leadingNumber(std::string_view text, bool allowFraction) {
    // Only spaces and tabs are skipped, and `begin` is set after them, so the returned view never
    // holds blanks.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (allowFraction && i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        std::size_t fraction = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++fraction;
        // A point is taken only with a digit on at least one side: "5." and ".5" keep it, while a
        // lone "." or "-." leaves no digits.
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    // A sign with no digits, or text not starting with a number, yields the empty view, which both
    // callers read as 0.
    if (digits == 0) return {};
    return text.substr(begin, i - begin);
}

}  // namespace

double parseNumber(std::string_view text) {
    std::string_view number = leadingNumber(text, true);
    if (number.empty()) return 0;
    // std::from_chars rejects a leading '+', so it is dropped here; a '-' is accepted and kept.
    if (number.front() == '+') number.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value too large for a double becomes infinity with the text's sign instead of falling
    // through to 0.
    if (ec == std::errc::result_out_of_range) return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    return ec == std::errc() ? value : 0;
}

long long parseInteger(std::string_view text) {
    std::string_view number = leadingNumber(text, false);
    if (number.empty()) return 0;
    bool negative = number.front() == '-';
    // The sign is removed so the digits are read as unsigned; "99999999999999999999" is out of
    // range and saturates to the maximum.
    if (number.front() == '+' || negative) number.remove_prefix(1);
    unsigned long long magnitude = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    constexpr auto max = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (ec == std::errc::result_out_of_range || magnitude > max)
        return negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    // magnitude is at most the long long maximum here, so negating it cannot overflow.
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

std::string formatNumber(double value) {
    if (value == 0) return "0";  // also -0
    // Plain digits as a person writes them: the shortest text that reads back
    // as the value, never with an exponent ("100000", not "1e+05").
    char buffer[400];
    // Fixed format without a precision gives the shortest round-trip digits. The 400-byte buffer
    // covers the largest double, about 309 integer digits plus sign, and a failed conversion gives
    // the empty text.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string roundedText(double value, int places) {
    const double scale = std::pow(10.0, places);
    // Example: 13.756 to 1 place is round(137.56) = 138, divided by 10 gives 13.8, written "13.8";
    // 2.5 to 2 places gives "2.5", with no trailing zero.
    return formatNumber(std::round(value * scale) / scale);
}

namespace {
// Only A to Z are folded; bytes of multi-byte UTF-8 characters pass unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The length check comes first, so the compared slice is exactly as long as the prefix.
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view trimBlanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    std::size_t begin = text.find_first_not_of(blanks);
    // Empty or all-blank text gives the empty view.
    if (begin == std::string_view::npos) return {};
    std::size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // High nibble first: byte 0xA5 becomes "a5".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' needs two characters after it to be decoded: "a%41b%z" becomes "aAb%z", because a
        // trailing "%z" or "%4" is copied as it stands.
        int high = text[i] == '%' && i + 2 < text.size() ? hexDigitValue(text[i + 1]) : -1;
        int low = high >= 0 ? hexDigitValue(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    unsigned char c = static_cast<unsigned char>(text[at]);
    // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF, and continuation bytes 0x80 to 0xBF, start no
    // character and give 0.
    std::size_t length = c < 0x80                   ? 1
                         : (c >= 0xC2 && c <= 0xDF) ? 2
                         : (c >= 0xE0 && c <= 0xEF) ? 3
                         : (c >= 0xF0 && c <= 0xF4) ? 4
                                                    : 0;
    // A sequence cut off by the end of the text gives 0.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        // The empty text passes, since the loop never runs.
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace vd
