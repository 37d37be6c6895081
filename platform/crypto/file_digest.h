// The SHA-256 digest of a file, to check a download against the digest its
// publisher gave.
#pragma once

#include <string>

namespace vd::crypto {

// 64 lower-case hex digits; empty when the file cannot be read.
std::string sha256OfFile(const std::string& path);

}  // namespace vd::crypto
