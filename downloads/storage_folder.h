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

// The folder a task's files go into, from a typed or a stored text: the text,
// ending in "/", when it is an absolute path of good form; nothing otherwise.
std::optional<std::string> storageFolder(const std::string& text);

// Creates each missing level of `folder` (absolute, ending in "/"); false when
// the text is no absolute folder or a level cannot be created.
bool createFolders(const std::string& folder);

}  // namespace vd::downloads
