// The files of the download list's folder "Data": only this user may read
// them (URLs carry tokens), and each is replaced whole or not at all. A name
// there that holds no regular file, or one beyond the bound of what the list
// would read back, is not the list's own: it is neither replaced nor deleted.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vd::downloads {

inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

// Creates the folder when it does not exist; false when it is not there afterwards.
bool ensureFolder(const std::string& folder);
// Missing, or a regular file of at most `maxBytes`.
bool isOwnDataFile(const std::string& file, std::uint64_t maxBytes = kAnySize);
// Writes `bytes` as the whole content of `file`, mode 0600; false, with
// nothing changed, when the name holds anything but a file of our own, or
// when `bytes` are more than `maxBytes`: a reader would refuse them.
bool writePrivateFile(const std::string& file, std::string_view bytes, std::uint64_t maxBytes = kAnySize);
// Deletes `file` when it is a regular file of at most `maxBytes`.
void deletePrivateFile(const std::string& file, std::uint64_t maxBytes);

}  // namespace vd::downloads
