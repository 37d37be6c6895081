// Code page 936 (GBK) at the program's boundaries. Inside, text is UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vd::gbk {

// UTF-8 to GBK bytes. Empty when the text is not valid UTF-8 or holds a
// character that GBK cannot carry: such text is refused, never replaced.
std::optional<std::string> fromUtf8(std::string_view utf8);

// GBK bytes to UTF-8. Empty when the bytes are not valid GBK.
std::optional<std::string> toUtf8(std::string_view gbk);

// GBK bytes to UTF-8; each byte that starts no valid character becomes U+FFFD.
std::string toUtf8Lossy(std::string_view gbk);

// How many bytes the text takes in GBK; empty when it has no GBK form.
std::optional<std::size_t> byteLength(std::string_view utf8);

}  // namespace vd::gbk
