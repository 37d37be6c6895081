// The files of the download list's folder "Data": only this user may read
// them (URLs carry tokens), and each is replaced whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace vd::downloads {

// Creates the folder when it does not exist; false when it is not there afterwards.
bool ensureFolder(const std::string& folder);
// Writes `bytes` as the whole content of `file`, mode 0600.
bool writePrivateFile(const std::string& file, std::string_view bytes);
// The whole content; empty when there is no such file.
std::string readWholeFile(const std::string& file);

}  // namespace vd::downloads
