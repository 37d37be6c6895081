/*
 * Reads the calling process's mount table from /proc/self/mounts for the mount points, and asks
 * std::filesystem::space for the room on the filesystem that holds a path.
 */
#include "platform/process/drives.h"

#include <cstdio>
#include <filesystem>
#include <mntent.h>

namespace vd::process {

std::vector<std::string> mountPoints() {
    std::vector<std::string> points;
    FILE* table = ::setmntent("/proc/self/mounts", "r");
    if (!table) return points;
    mntent entry{};
    // getmntent_r keeps each entry's strings in this buffer, so mnt_dir is copied out before the
    // next read overwrites it.
    char buffer[4096];
    while (::getmntent_r(table, &entry, buffer, sizeof buffer)) points.emplace_back(entry.mnt_dir);
    ::endmntent(table);
    return points;
}

std::optional<DiskSpace> diskSpace(const std::string& path) {
    std::error_code error;
    std::filesystem::space_info space = std::filesystem::space(path, error);
    if (error) return std::nullopt;
    // available, not free, is what an unprivileged user may still write.
    return DiskSpace{space.capacity, space.available};
}

}  // namespace vd::process
