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
    return replaceFileAtomically(file, bytes, 0600);
}

std::string readWholeFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vd::downloads
