/*
 * Checks a downloaded file first by size, against the finished transfer's count and any size the
 * server announced. Then, only when a digest is configured, it compares the SHA-256, trimmed and
 * ignoring case.
 */
#include "platform/zip/package_check.h"

#include "common/text.h"
#include "platform/crypto/file_digest.h"

#include <filesystem>

namespace vd::zip {

bool packageIsIntact(const std::string& file, const PackageCheck& check) {
    std::error_code ec;
    const auto onDisk = std::filesystem::file_size(file, ec);
    // A finished size of 0 or below never passes, nor does a file whose size cannot be read.
    if (ec || check.finishedSize <= 0 || static_cast<std::int64_t>(onDisk) != check.finishedSize) return false;
    if (check.announcedSize > 0 && check.finishedSize != check.announcedSize) return false;
    if (check.sha256.empty()) return true;
    const std::string digest = crypto::sha256OfFile(file);
    return !digest.empty() && equalsIgnoringCase(digest, trimBlanks(check.sha256));
}

}  // namespace vd::zip
