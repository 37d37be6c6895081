// The texts the download dialog reads and proposes: the URL check, the file
// name it takes from a URL, and the check of a file name.
#pragma once

#include <string>
#include <string_view>

namespace vd::downloads {

// Empty when the URL will do; otherwise the message the dialog shows.
std::string urlVerdict(const std::string& url);
// Empty when the name will do as a file name in a folder; otherwise the message.
std::string fileNameVerdict(const std::string& name);

// "+" is a space and "%" with two hexadecimal digits a byte; anything else stays.
// Decoded bytes are read as UTF-8 where they are valid UTF-8, else as GBK. The
// result ends after at most 255 bytes (counted as GBK), never inside a character.
std::string urlDecode(std::string_view text);

// The file name proposed for `url`: its last part, or with a title the title
// and the last four bytes before the token's "&"; the token removed, then
// decoded; "index.html" when nothing is left.
std::string fileNameFromUrl(const std::string& url, const std::string& title, const std::string& token);

}  // namespace vd::downloads
