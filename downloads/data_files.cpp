#include "downloads/data_files.h"

#include "common/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vd::downloads {

namespace fs = std::filesystem;

bool ensureFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

bool writePrivateFile(const std::string& file, std::string_view bytes) {
    // The replacement takes the mode of the file it replaces: make that 0600 first.
    std::error_code error;
    if (!fs::exists(file, error)) std::ofstream(file, std::ios::binary | std::ios::app);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    if (error) return false;
    return replaceFileAtomically(file, bytes);
}

std::string readWholeFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vd::downloads
