/*
 * Builds and checks password records of the form scheme$count$salt$hash, with the salt and hash in
 * lowercase hex. hashPassword and passwordMatches both go through derive, which runs
 * PBKDF2-HMAC-SHA256 and bumps a shared atomic counter. passwordDerivations reads that counter, so
 * checks are counted alongside new hashes. checkWithoutAccount runs passwordMatches on a fixed
 * record built at the current count, so a lookup for a missing name also costs one derivation.
 */
#include "devserver/store/password_hash.h"

#include "common/text.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace vd::devserver {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// A stored count above this is refused rather than computed.
constexpr long long kMaxIterations = 10'000'000;

std::string toHex(const unsigned char* bytes, std::size_t n) {
    return hexText(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

std::optional<std::vector<unsigned char>> fromHex(std::string_view hex) {
    // Each byte takes two digits, so an odd-length or empty string is refused before any digit is
    // read.
    if (hex.empty() || hex.size() % 2) return std::nullopt;
    // Only the lowercase digits that hashPassword writes: any other record is malformed.
    auto value = [](char c) { return c >= 'A' && c <= 'F' ? -1 : hexDigitValue(c); };
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]);
        int lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit of each pair is the high half, so "a5" gives 0xa5.
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return out;
}

std::atomic<std::uint64_t> derivations{0};

bool derive(std::string_view password, const unsigned char* salt, std::size_t saltLength, int iterations,
            unsigned char* out, std::size_t outLength) {
    // The counter goes up before PBKDF2 runs, so a failed derivation is still counted.
    ++derivations;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltLength),
                             iterations, EVP_sha256(), static_cast<int>(outLength), out) == 1;
}

}  // namespace

std::string hashPassword(std::string_view password) {
    std::array<unsigned char, kSaltBytes> salt{};
    std::array<unsigned char, kHashBytes> hash{};
    // Any failure returns an empty string rather than a partial record.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    if (!derive(password, salt.data(), salt.size(), kPasswordIterations, hash.data(), hash.size())) return {};
    // The count is written in decimal, the 16 salt bytes as 32 hex digits and the 32 hash bytes as
    // 64.
    return std::string(kScheme) + "$" + std::to_string(kPasswordIterations) + "$" + toHex(salt.data(), salt.size()) +
           "$" + toHex(hash.data(), hash.size());
}

bool passwordMatches(std::string_view password, std::string_view stored) {
    std::vector<std::string> parts = splitText(stored, "$");
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    const long long iterations = parseInteger(parts[1]);
    // The round trip through to_string admits only the canonical spelling, so "0100000" fails even
    // if it parses as 100000. The upper bound keeps a stored count from forcing an unbounded
    // derivation.
    if (iterations < 1 || iterations > kMaxIterations || std::to_string(iterations) != parts[1]) return false;
    auto salt = fromHex(parts[2]);
    auto expected = fromHex(parts[3]);
    // The salt may be any whole number of bytes; only the hash length is fixed.
    if (!salt || !expected || expected->size() != kHashBytes) return false;
    std::array<unsigned char, kHashBytes> hash{};
    if (!derive(password, salt->data(), salt->size(), static_cast<int>(iterations), hash.data(), hash.size()))
        return false;
    // CRYPTO_memcmp takes the same time wherever the bytes first differ.
    return CRYPTO_memcmp(hash.data(), expected->data(), kHashBytes) == 0;
}

void checkWithoutAccount(std::string_view password) {
    // A record of the current form whose hash no password is known to give.
    static const std::string standIn = std::string(kScheme) + "$" + std::to_string(kPasswordIterations) + "$" +
                                       std::string(2 * kSaltBytes, '0') + "$" + std::string(2 * kHashBytes, '0');
    // The result is ignored; only the time spent matters.
    passwordMatches(password, standIn);
}

std::uint64_t passwordDerivations() { return derivations.load(); }

}  // namespace vd::devserver
