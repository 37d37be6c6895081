// Texts a client stores that later travel inside "|"-separated lines.
#pragma once

#include <algorithm>
#include <string_view>

namespace vd::devserver {

// Without "|" (it would split the line) and without control characters.
inline bool isLineText(std::string_view utf8) {
    return std::none_of(utf8.begin(), utf8.end(),
                        [](char c) { return c == '|' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace vd::devserver
