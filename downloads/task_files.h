// What the download list does to the files of its tasks.
#pragma once

#include <string>

namespace vd::downloads {

// Gives `from` the name `to` unless a file of that name exists; false when it
// could not (the file keeps its name). Never replaces anything.
bool moveWithoutReplacing(const std::string& from, const std::string& to);

// Deletes a file where it exists.
void deleteIfPresent(const std::string& file);

}  // namespace vd::downloads
