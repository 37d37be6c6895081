// What an account, a password, an e-mail address or a search may hold.
#pragma once

#include <optional>
#include <string>

namespace vd::online {

// True when the text is not empty, has a GBK form and holds none of the forbidden
// characters (punctuation and symbols that the server's records cannot carry).
// The test runs character by character, so the trail byte of a
// double-byte character never counts as "|" or "\\".
bool isAcceptableText(const std::string& text);

// Length in GBK bytes; nothing when the text has no GBK form.
std::optional<std::size_t> gbkLength(const std::string& text);

// Accounts and passwords are 6 to 16 GBK bytes long.
bool hasAccountLength(const std::string& text);

}  // namespace vd::online
