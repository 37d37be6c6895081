/*
 * Validates account names, passwords and e-mail addresses given as UTF-8. The forbidden tokens are
 * stored as GBK bytes and converted to UTF-8 once, on first use. A token with no UTF-8 form is
 * kept as its raw bytes. Lengths are counted in GBK bytes through gbk::byteLength, so text GBK
 * cannot represent fails every length check.
 */
#include "devserver/protocol/account_rules.h"

#include "common/gbk.h"

#include <array>
#include <string>
#include <vector>

namespace vd::devserver {
namespace {

// As GBK bytes, in the client's order; compared as UTF-8, character by character.
constexpr std::array<std::string_view, 38> kForbiddenGbk{"\xA3\xAC", ",",
                                                         "\xA1\xA3", "|",
                                                         "\xA1\xA2", "?",
                                                         "\xA3\xBF", "\xA3\xBB",
                                                         ";",        ":",
                                                         "\xA3\xBA", "+",
                                                         "-",        "\xA1\xAA",
                                                         "=",        "\xA3\xA9",
                                                         ")",        "(",
                                                         "\xA3\xA8", "+",
                                                         " ",        "%",
                                                         "#",        "\xA3\xA4",
                                                         "\xA3\xA1", "\xA1\xAD\xA1\xAD",
                                                         "^",        "&",
                                                         "*",        "~",
                                                         "`",        "'",
                                                         "\"",       "<",
                                                         ">",        "\xA1\xB6",
                                                         "\xA1\xB7", "\\"};

const std::vector<std::string>& forbiddenTokens() {
    // A function-local static, so the conversion runs once, on the first call, even when callers
    // are concurrent.
    static const std::vector<std::string> tokens = [] {
        std::vector<std::string> out;
        for (std::string_view t : kForbiddenGbk) out.push_back(gbk::toUtf8(t).value_or(std::string(t)));
        return out;
    }();
    return tokens;
}

}  // namespace

bool isAcceptableText(std::string_view utf8) {
    if (utf8.empty()) return false;
    // A plain substring search, so a token of several characters matches only as a whole. A token
    // listed twice is simply searched twice.
    for (const std::string& token : forbiddenTokens())
        if (utf8.find(token) != std::string_view::npos) return false;
    return true;
}

// Both bounds are inclusive. In GBK a Chinese character takes two bytes, so three such characters
// give 6 and pass a lower bound of 6.
bool gbkLengthWithin(std::string_view utf8, std::size_t least, std::size_t most) {
    std::optional<std::size_t> n = gbk::byteLength(utf8);
    return n && *n >= least && *n <= most;
}

bool isValidAccountName(std::string_view utf8) { return isAcceptableText(utf8) && gbkLengthWithin(utf8, 6, 16); }

bool isValidPassword(std::string_view utf8) { return isAcceptableText(utf8) && gbkLengthWithin(utf8, 6, 16); }

bool isValidEmail(std::string_view utf8) {
    // The 64 counts UTF-8 bytes, unlike the GBK counts above. The only shape check is that "@" and
    // "." each appear somewhere, so "a.b@c" passes.
    return isAcceptableText(utf8) && utf8.size() <= 64 && utf8.find('@') != std::string_view::npos &&
           utf8.find('.') != std::string_view::npos;
}

}  // namespace vd::devserver
