/*
 * Seals and opens byte blocks with AES-256-GCM through OpenSSL's EVP calls. Both directions
 * stretch the key text into a 32-byte key, then lay out or split the block as magic, nonce,
 * ciphertext and tag. Each call builds its own cipher context, freed by a unique_ptr on every
 * early return. Any bad size, mismatched header or failing OpenSSL step gives nullopt.
 */
#include "platform/crypto/data_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>
#include <memory>

namespace vd::crypto {
namespace {

constexpr std::string_view kMagic{"VDC\x01", 4};
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kKeySize = 32;
// The salt is fixed: the key text is the secret, and the same text must give
// the same key in every run.
constexpr std::string_view kSalt = "vedodor data cipher 1";
// Changing the rounds, salt or digest changes every derived key, so blocks sealed before could no
// longer be opened.
constexpr int kRounds = 10000;

using Key = std::array<unsigned char, kKeySize>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::optional<Key> deriveKey(std::string_view keyText) {
    Key key{};
    if (keyText.size() > INT_MAX) return std::nullopt;
    if (PKCS5_PBKDF2_HMAC(keyText.data(), static_cast<int>(keyText.size()),
                          reinterpret_cast<const unsigned char*>(kSalt.data()), static_cast<int>(kSalt.size()), kRounds,
                          EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
        return std::nullopt;
    return key;
}

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }
unsigned char* bytes(std::string& s, std::size_t at) { return reinterpret_cast<unsigned char*>(s.data()) + at; }

}  // namespace

std::optional<std::string> encryptData(std::string_view plain, std::string_view keyText) {
    if (plain.empty()) return std::string();
    // The EVP calls take int lengths, so plain may be at most INT_MAX minus 32 bytes (4 + 12 + 16
    // of header and tag).
    if (plain.size() > INT_MAX - kMagic.size() - kNonceSize - kTagSize) return std::nullopt;
    auto key = deriveKey(keyText);
    if (!key) return std::nullopt;

    // GCM keeps the length, so for 10 plain bytes the block is 4 + 12 + 10 + 16 = 42, data at 16
    // and tag at 26.
    std::string out(kMagic.size() + kNonceSize + plain.size() + kTagSize, '\0');
    out.replace(0, kMagic.size(), kMagic);
    const std::size_t nonceAt = kMagic.size();
    const std::size_t dataAt = nonceAt + kNonceSize;
    if (RAND_bytes(bytes(out, nonceAt), kNonceSize) != 1) return std::nullopt;

    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int finalWritten = 0;
    // The header is authenticated with the data, so a changed version byte is damage too.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), bytes(out, nonceAt)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &written, bytes(kMagic), static_cast<int>(kMagic.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(out, dataAt), &written, bytes(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(out, dataAt + written), &finalWritten) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(out, dataAt + plain.size())) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> decryptData(std::string_view sealed, std::string_view keyText) {
    if (sealed.empty()) return std::string();
    // At least one ciphertext byte is required: a 32-byte block is rejected, a 33-byte one holds 1
    // byte.
    if (sealed.size() <= kMagic.size() + kNonceSize + kTagSize || sealed.substr(0, kMagic.size()) != kMagic ||
        sealed.size() > INT_MAX)
        return std::nullopt;
    auto key = deriveKey(keyText);
    if (!key) return std::nullopt;

    const std::string_view nonce = sealed.substr(kMagic.size(), kNonceSize);
    const std::string_view data =
        sealed.substr(kMagic.size() + kNonceSize, sealed.size() - kMagic.size() - kNonceSize - kTagSize);
    // Copied into a string because the tag control call takes a writable pointer.
    std::string tag(sealed.substr(sealed.size() - kTagSize));
    std::string out(data.size(), '\0');

    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0;
    int finalWritten = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key->data(), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &written, bytes(kMagic), static_cast<int>(kMagic.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(out, 0), &written, bytes(data), static_cast<int>(data.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag, 0)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(out, written), &finalWritten) != 1)
        return std::nullopt;
    return out;
}

}  // namespace vd::crypto
