/*
 * Moves, checks and deletes task files through std::filesystem calls that take error codes, so
 * none of them throws. Each test uses symlink_status, so a link is judged as itself and not by its
 * target.
 */
#include "downloads/task_files.h"

#include <filesystem>

namespace vd::downloads {

bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A quick refusal when the name is already taken. The hard link below is what keeps the move
    // from replacing anything.
    if (fs::exists(fs::symlink_status(to, error))) return false;
    // A hard link fails when the name is taken, so nothing is replaced even in a race.
    fs::create_hard_link(from, to, error);
    if (!error) {
        // Once the link exists, the file is reachable under `to`, so the move counts as done even
        // if the old name cannot be removed.
        fs::remove(from, error);
        return true;
    }
    // Only errors showing that the filesystem has no hard links fall through to rename. Any other
    // error, such as a taken name or a missing source, ends in false.
    if (error != std::errc::operation_not_permitted && error != std::errc::function_not_supported &&
        error != std::errc::not_supported)
        return false;
    // Filesystems without hard links.
    if (fs::exists(fs::symlink_status(to, error))) return false;
    fs::rename(from, to, error);
    return !error;
}

bool movedBeforeTheListKnew(const std::string& from, const std::string& to, std::int64_t size) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A size of zero or less never matches, so such a task is never taken as already moved.
    if (size <= 0 || !fs::is_regular_file(fs::symlink_status(to, error))) return false;
    if (fs::file_size(to, error) != static_cast<std::uintmax_t>(size) || error) return false;
    // With the transfer name gone, the move had finished.
    if (!fs::exists(fs::symlink_status(from, error))) return true;
    // Both names are present: the transfer name is dropped only when it is the very same file, as
    // a cut-short link step leaves it.
    if (!fs::equivalent(from, to, error) || error) return false;
    fs::remove(from, error);
    return !error;
}

void deleteIfPresent(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    if (fs::is_regular_file(fs::symlink_status(file, ignored))) fs::remove(file, ignored);
}

}  // namespace vd::downloads
