// What a request's Range header (and its If-Range) asks of a file, decided
// before the HTTP library sees it.
#pragma once

#include <cstdint>
#include <string_view>

namespace vd::devserver {

struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

// One range "bytes=a-b", "bytes=a-" or "bytes=-n" of a file of `size` bytes; a
// last byte past the end stops at the end. No header, several ranges, a
// malformed one, or an If-Range that names neither of the file's validators:
// the whole file. A range that starts at or past the end: unsatisfiable.
ByteRange byteRangeOf(std::string_view range, std::string_view ifRange, std::string_view etag,
                      std::string_view lastModified, std::uint64_t size);

}  // namespace vd::devserver
