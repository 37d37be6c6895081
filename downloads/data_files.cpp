/*
 * Guards the files kept in the data folder: a file is only written or removed when it is absent or
 * is a regular file no larger than maxBytes.
 */
#include "downloads/data_files.h"

#include "common/atomic_file.h"

#include <filesystem>

namespace vd::downloads {

namespace fs = std::filesystem;

bool ensureFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // The result comes from is_directory, so a folder that already existed counts even if creation
    // reported an error.
    return fs::is_directory(folder, error);
}

bool isOwnDataFile(const std::string& file, std::uint64_t maxBytes) {
    std::error_code error;
    fs::file_status status = fs::status(file, error);
    // An absent file may be created.
    if (status.type() == fs::file_type::not_found) return true;
    if (error || status.type() != fs::file_type::regular) return false;
    std::uintmax_t size = fs::file_size(file, error);
    return !error && size <= maxBytes;
}

bool writePrivateFile(const std::string& file, std::string_view bytes, std::uint64_t maxBytes) {
    // Writes through replaceFileAtomically with mode 0600, after the size check and isOwnDataFile.
    return bytes.size() <= maxBytes && isOwnDataFile(file, maxBytes) && replaceFileAtomically(file, bytes, 0600);
}

void deletePrivateFile(const std::string& file, std::uint64_t maxBytes) {
    std::error_code error;
    // symlink_status makes a link count as present; errors from removal are ignored.
    if (fs::exists(fs::symlink_status(file, error)) && isOwnDataFile(file, maxBytes)) fs::remove(file, error);
}

}  // namespace vd::downloads
