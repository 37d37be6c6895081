// The storage folder of the download dialog: the space of the filesystem that
// holds it, and the creation of its missing levels. Folders are absolute POSIX
// paths; the mount points stand in for the drives.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vd::downloads {

// What the disk label shows for a path that names no usable folder; the dialog
// refuses to start while the label shows it.
inline const std::string kBadPath = "非法路径！";

// What the disk label shows for `path`: "输入路径！", "非法路径！" or the total and
// free space of the filesystem mounted at the longest of `mountPoints` that
// holds the path. Empty when there is nothing to write (no mount points and a
// path of good form).
std::optional<std::string> diskSpaceText(const std::string& path, const std::vector<std::string>& mountPoints);

// Creates each missing level of `folder` (absolute, ending in "/"); false when
// the text is no absolute folder or a level cannot be created.
bool createFolders(const std::string& folder);

}  // namespace vd::downloads
