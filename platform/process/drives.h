// The machine's filesystems in place of its drives: where they are mounted and
// how much room they have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vd::process {

// Every mount point, in the order the system lists them.
std::vector<std::string> mountPoints();

struct DiskSpace {
    std::uint64_t total = 0;
    std::uint64_t free = 0;  // what this user may still write
};

// The space of the filesystem that holds `path`; empty when it cannot be read.
std::optional<DiskSpace> diskSpace(const std::string& path);

}  // namespace vd::process
