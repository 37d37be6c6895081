/*
 * Turns a Range header into a Whole, Part or Unsatisfiable answer, falling back to the whole file
 * for anything it does not accept.
 */
#include "devserver/web/byte_range.h"

#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

namespace vd::devserver {
namespace {

constexpr std::uint64_t kBeyondAnyFile = std::numeric_limits<std::uint64_t>::max();

// Digits only; a number too large for 64 bits is past the end of any file.
std::optional<std::uint64_t> positionOf(std::string_view digits) {
    // Signs, spaces and empty text are rejected here, before from_chars sees them.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // For example, 30 digits become kBeyondAnyFile. As a start that is unsatisfiable; as a suffix
    // length it gives the whole file as a Part.
    if (failed == std::errc::result_out_of_range) return kBeyondAnyFile;
    if (failed != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

ByteRange byteRangeOf(std::string_view range, std::string_view ifRange, std::string_view etag,
                      std::string_view lastModified, std::uint64_t size) {
    const ByteRange whole{ByteRange::Kind::Whole, 0, size};
    const ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable, 0, 0};
    range = trimBlanks(range);
    if (range.empty()) return whole;
    ifRange = trimBlanks(ifRange);
    if (!ifRange.empty() && ifRange != etag && ifRange != lastModified) return whole;  // the file changed
    constexpr std::string_view kUnit = "bytes=";
    if (!startsWithIgnoringCase(range, kUnit)) return whole;
    const std::string_view spec = trimBlanks(range.substr(kUnit.size()));
    const std::size_t dash = spec.find('-');
    // Only a single range is served; a list such as "0-1,5-9" gets the whole file.
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) return whole;
    const std::string_view from = trimBlanks(spec.substr(0, dash));
    const std::string_view to = trimBlanks(spec.substr(dash + 1));

    if (from.empty()) {  // the last n bytes
        std::optional<std::uint64_t> n = positionOf(to);
        if (!n) return whole;
        if (*n == 0 || size == 0) return unsatisfiable;
        const std::uint64_t length = std::min(*n, size);
        // With size 1000, "bytes=-200" gives first 800 and length 200, and "bytes=-5000" gives all
        // 1000 bytes as a Part.
        return {ByteRange::Kind::Part, size - length, length};
    }
    std::optional<std::uint64_t> first = positionOf(from);
    if (!first) return whole;
    std::uint64_t last = kBeyondAnyFile;
    if (!to.empty()) {
        std::optional<std::uint64_t> given = positionOf(to);
        // A reversed range such as "500-100" is malformed and gets the whole file.
        if (!given || *given < *first) return whole;
        last = *given;
    }
    // With size 1000, "bytes=1000-" is unsatisfiable; on an empty file every start is
    // unsatisfiable.
    if (*first >= size) return unsatisfiable;
    // The check above leaves size at least 1, so size - 1 cannot wrap. For size 1000, "bytes=500-"
    // gives 500..999, length 500.
    last = std::min(last, size - 1);
    return {ByteRange::Kind::Part, *first, last - *first + 1};
}

}  // namespace vd::devserver
