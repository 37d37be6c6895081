#include "online/account/acceptable_text.h"

#include "common/gbk.h"

#include <array>
#include <string_view>

namespace vd::online {
namespace {

// Each a whole character, but the last: two ellipses in a row.
constexpr std::array<std::string_view, 38> kForbidden = {
    "，", ",", "。", "|", "、", "?",  "？", "；", ";", ":", "：", "+", "-", "—",  "=", "）", ")",  "(",  "（",
    "+",  " ", "%",  "#", "￥", "！", "……", "^",  "&", "*", "~",  "`", "'", "\"", "<", ">",  "《", "》", "\\",
};

}  // namespace

bool isAcceptableText(const std::string& text) {
    if (text.empty() || !gbk::fromUtf8(text)) return false;
    // The text is UTF-8 here: a search for a whole character only matches whole characters.
    for (std::string_view token : kForbidden)
        if (text.find(token) != std::string::npos) return false;
    return true;
}

std::optional<std::size_t> gbkLength(const std::string& text) { return gbk::byteLength(text); }

bool hasAccountLength(const std::string& text) {
    std::optional<std::size_t> n = gbkLength(text);
    return n && *n >= 6 && *n <= 16;
}

}  // namespace vd::online
