/*
 * Hashes a file with SHA-256 through OpenSSL's EVP digest interface, reading it in 64 KiB chunks,
 * and returns the digest as hex text. Any failure to open, read or hash gives an empty string.
 */
#include "platform/crypto/file_digest.h"

#include "common/local_file.h"
#include "common/text.h"

#include <openssl/evp.h>

#include <memory>

namespace vd::crypto {

std::string sha256OfFile(const std::string& path) {
    OpenedLocalFile in = openLocalFile(path);
    if (!in.opened()) return {};
    // The context is freed by EVP_MD_CTX_free on every return path, the early empty returns
    // included.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
    char buffer[64 * 1024];
    for (;;) {
        std::int64_t got = in.readUpTo(buffer, sizeof buffer);
        if (got < 0) return {};
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(got)) != 1) return {};
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
    return hexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace vd::crypto
