// What the download list does to the files of its tasks.
#pragma once

#include <cstdint>
#include <string>

namespace vd::downloads {

// Gives `from` the name `to` unless a file of that name exists; false when it
// could not (the file keeps its name). Never replaces anything.
bool moveWithoutReplacing(const std::string& from, const std::string& to);

// True when the transfer file `from` already has its finished name `to` and
// `size` bytes: a kill came after the move and before the list heard of it.
// A kill between the two steps of the move leaves both names on one file;
// the transfer name is then dropped.
bool movedBeforeTheListKnew(const std::string& from, const std::string& to, std::int64_t size);

// Deletes the regular file `file` where it exists; a folder, link, FIFO or
// device of that name is not a task's file and stays.
void deleteIfPresent(const std::string& file);

}  // namespace vd::downloads
