#include "platform/crypto/file_digest.h"

#include "common/text.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

namespace vd::crypto {

std::string sha256OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return {};
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0 && EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(in.gcount())) != 1)
            return {};
    }
    if (in.bad()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
    return hexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace vd::crypto
