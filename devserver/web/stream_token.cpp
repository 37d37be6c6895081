/*
 * Checks a stream token. parseByteList turns the text into bytes, and decipherBytes checks the
 * 8-byte header and unmasks the rest. isCurrentToken then compares the result with the current or
 * previous hour as decimal text.
 */
#include "devserver/web/stream_token.h"

#include "common/gbk.h"

#include <array>
#include <cstdint>

namespace vd::devserver {

std::optional<std::string> decipherBytes(std::string_view enciphered, std::string_view keyBytes) {
    // At least one data byte must follow the 8 header bytes.
    if (enciphered.size() <= 8 || keyBytes.empty()) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(enciphered[i]); };
    std::uint32_t check = 0;
    std::uint32_t salt = 0;
    std::array<std::uint8_t, 4> s{};
    for (int i = 0; i < 4; ++i) {
        check |= static_cast<std::uint32_t>(byte(i)) << (8 * i);
        s[i] = byte(4 + i);
        salt |= static_cast<std::uint32_t>(s[i]) << (8 * i);
    }
    // The check word is (NOT r) XOR salt with r in 2..255, so its upper bytes are all ones.
    const std::uint32_t notR = check ^ salt;
    const std::uint32_t r = ~notR;
    // A check word whose upper bytes are not all ones gives an r above 255 and is refused.
    if (r < 2 || r > 255) return std::nullopt;
    std::array<std::uint8_t, 4> t{};
    for (int i = 0; i < 4; ++i) t[i] = static_cast<std::uint8_t>(s[i] ^ r);

    // The key is mixed with the salt; the position counter runs on into the data.
    int j = 0;
    std::uint8_t keyMask = 0;
    for (char k : keyBytes) {
        // j cycles 1, 2, 3, 4 through the key and keeps its place into the data. After a 3-byte
        // key, the first data byte uses t[3] and the next uses t[0].
        j = j % 4 + 1;
        keyMask ^= static_cast<std::uint8_t>(static_cast<std::uint8_t>(k) ^ s[j - 1]);
    }
    std::string data(enciphered.size() - 8, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        j = j % 4 + 1;
        data[i] = static_cast<char>(byte(8 + i) ^ keyMask ^ t[j - 1]);
    }
    return data;
}

std::optional<std::string> parseByteList(std::string_view list) {
    std::string out;
    std::size_t at = 0;
    while (at <= list.size()) {
        std::size_t comma = list.find(',', at);
        std::string_view number =
            list.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        // Refuses an empty number between two commas, a leading or trailing comma, and more than
        // three digits. A trailing comma, as in "1,", leaves at equal to the size, so an empty
        // tail is read.
        if (number.empty() || number.size() > 3) return std::nullopt;
        int value = 0;
        for (char c : number) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        // The count check stops a 65th byte.
        if (value > 255 || out.size() == 64) return std::nullopt;
        out += static_cast<char>(value);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return out.empty() ? std::nullopt : std::optional<std::string>(out);
}

bool isCurrentToken(std::string_view token, std::string_view key, const DateTime& now) {
    std::optional<std::string> bytes = parseByteList(token);
    std::optional<std::string> keyBytes = gbk::fromUtf8(key);
    if (!bytes || !keyBytes) return false;
    std::optional<std::string> hour = decipherBytes(*bytes, *keyBytes);
    if (!hour) return false;
    // At hour 0 the previous hour is 23.
    const int previous = (now.hour + 23) % 24;
    // The hour is compared as plain decimal text without padding, so hour 7 must decipher to "7",
    // not "07".
    return *hour == std::to_string(now.hour) || *hour == std::to_string(previous);
}

}  // namespace vd::devserver
