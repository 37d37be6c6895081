// What a downloaded package must pass before it is unpacked. The update page
// names no digest, so the transfer's own account (its size) is all there is to
// go by, unless the operator configured the package's SHA-256.
#pragma once

#include <cstdint>
#include <string>

namespace vd::zip {

struct PackageCheck {
    std::int64_t announcedSize = 0;  // the size the server gave; 0: none was given
    std::int64_t finishedSize = 0;   // the bytes the finished transfer reported
    std::string sha256;              // hex digits of the expected digest; empty: not checked
};

// True when the file holds the finished bytes, they are the announced size, and
// they have the expected digest where one is given (a malformed digest never fits).
bool packageIsIntact(const std::string& file, const PackageCheck& check);

}  // namespace vd::zip
