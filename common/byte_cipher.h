// The stream token that catalogue URLs carry, and the keyed byte cipher it is
// made with. The server decodes the token, so every byte here is fixed by the
// protocol: the key, the tick count and the random value decide the output.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vd {

// data enciphered under key (UTF-8 text, taken as its GBK bytes; empty: the
// setting "token.key"). The output is 8 bytes longer than data: a check word and
// the salt, then the data. Empty data, or a key without GBK bytes, gives empty.
std::string encipherBytes(std::string_view data, std::string_view key);

// Each byte as an unsigned decimal, joined by ","; empty for no bytes.
std::string formatByteList(std::string_view bytes);

// "&" and the byte list of the current local hour ("0" to "23") enciphered
// under the default key; appended to a URL as it stands.
std::string makeStreamToken();

// Where the cipher's random value (2 to 255) comes from; tests fix it.
// nullptr goes back to the built-in generator.
void setCipherRandom(std::function<int()> draw);

}  // namespace vd
