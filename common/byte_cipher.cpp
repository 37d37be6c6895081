/*
 * Builds the stream token by XORing bytes. The key's GBK bytes are XORed with a 4-byte salt made
 * from the tick count and a random value, then folded into one mask byte. Each data byte is XORed
 * with that mask and with a tick byte chosen by a running position. The output starts with a check
 * word and the salt, so a reader can recover the tick bytes. drawRandom supplies the random value,
 * either from the override set by setCipherRandom or from a per-thread generator.
 */
#include "common/byte_cipher.h"

#include "common/gbk.h"
#include "common/hooks.h"
#include "common/settings.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

namespace vd {
namespace {

std::mutex randomLock;
// Empty unless set by setCipherRandom; while empty, drawRandom uses the per-thread generator.
std::function<int()> randomOverride;

int drawRandom() {
    std::function<int()> draw;
    {
        std::lock_guard guard(randomLock);
        // The override is copied under the lock and called outside it, so an override that is
        // slow, or that calls setCipherRandom itself, never holds the lock.
        draw = randomOverride;
    }
    if (draw) return draw();
    // One generator per thread: callers run on any thread and share nothing.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(2, 255)(generator);
}

}  // namespace

void setCipherRandom(std::function<int()> draw) {
    std::lock_guard guard(randomLock);
    randomOverride = std::move(draw);
}

std::string encipherBytes(std::string_view data, std::string_view key) {
    // The key is converted before any emptiness check, so a key with a character GBK cannot carry
    // gives empty output, the same as an empty key.
    std::optional<std::string> keyBytes = gbk::fromUtf8(key.empty() ? settings::text("token.key") : key);
    if (data.empty() || !keyBytes || keyBytes->empty()) return {};
    std::string k = *keyBytes;

    const std::uint32_t tick = hooks::tickMs();
    const std::uint32_t r = static_cast<std::uint32_t>(drawRandom());
    std::array<std::uint8_t, 4> t{};
    std::array<std::uint8_t, 4> s{};
    for (int i = 0; i < 4; ++i) {
        t[i] = static_cast<std::uint8_t>(tick >> (8 * i));
        // Only the low byte of r reaches the salt. For example, tick byte 0x34 with r 0x10 gives
        // salt byte 0x24.
        s[i] = static_cast<std::uint8_t>(t[i] ^ r);
    }

    // The position counter runs on from the key into the data.
    int j = 0;
    std::uint8_t keyMask = 0;
    for (char& c : k) {
        // j runs 1, 2, 3, 4, 1, and so on across the key and then the data. After a 5-byte key j
        // is 1, so the first data byte uses t[1].
        j = j % 4 + 1;
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ s[j - 1]);
        // keyMask is the XOR of every enciphered key byte. It is a single byte applied to all data
        // alike.
        keyMask ^= static_cast<std::uint8_t>(c);
    }
    std::string out(8 + data.size(), '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        j = j % 4 + 1;
        out[8 + i] = static_cast<char>(static_cast<std::uint8_t>(data[i]) ^ keyMask ^ t[j - 1]);
    }

    std::uint32_t salt = 0;
    for (int i = 0; i < 4; ++i) salt |= static_cast<std::uint32_t>(s[i]) << (8 * i);
    // The check word holds the whole of r, inverted, so the salt alone cannot give it.
    const std::uint32_t check = ~r ^ salt;
    for (int i = 0; i < 4; ++i) {
        // Bytes 0 to 3 hold the check word, lowest byte first; bytes 4 to 7 hold the salt.
        out[i] = static_cast<char>(check >> (8 * i));
        out[4 + i] = static_cast<char>(s[i]);
    }
    return out;
}

std::string formatByteList(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        // The cast through uint8_t makes bytes at or above 0x80 print as 128 to 255 rather than as
        // negative numbers.
        out += std::to_string(static_cast<unsigned>(static_cast<std::uint8_t>(bytes[i])));
    }
    return out;
}

std::string makeStreamToken() {
    // The hour has no leading zero, so nine o'clock enciphers the single byte "9".
    std::string hour = std::to_string(hooks::localNow().hour);
    return "&" + formatByteList(encipherBytes(hour, {}));
}

}  // namespace vd
