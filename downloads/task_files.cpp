#include "downloads/task_files.h"

#include <filesystem>

namespace vd::downloads {

bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) return false;
    // A hard link fails when the name is taken, so nothing is replaced even in a race.
    fs::create_hard_link(from, to, error);
    if (!error) {
        fs::remove(from, error);
        return true;
    }
    if (error != std::errc::operation_not_permitted && error != std::errc::function_not_supported &&
        error != std::errc::not_supported)
        return false;
    // Filesystems without hard links.
    if (fs::exists(fs::symlink_status(to, error))) return false;
    fs::rename(from, to, error);
    return !error;
}

void deleteIfPresent(const std::string& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace vd::downloads
