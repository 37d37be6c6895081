// Why a file could not be read or written, in the words every window uses for
// it: one cause, one text, whichever part of the program met it.
#pragma once

#include "common/local_file.h"

#include <string_view>

namespace vd {

enum class FileCause {
    DiskFull,       // no space left (or the user's quota)
    NoPermission,   // the file or its folder may not be touched by this user
    ReadOnly,       // the filesystem is mounted read-only
    NotAFile,       // a folder, FIFO, device, socket or symbolic link stands at the name
    TooLarge,       // larger than its bound
    Missing,        // nothing at that name, or a folder of the path is missing
    SecondName,     // the file has another name (a hard link) outside our hands
    NotEnciphered,  // the cipher refused the text
    NotRead,        // reading failed for another reason
    NotWritten,     // writing failed for another reason
};

// The cause an errno stands for; `otherwise` when it is none of the known ones
// (NotRead for a read, NotWritten for a write).
FileCause causeOfErrno(int error, FileCause otherwise);
// The cause of a local read that did not give the file.
FileCause causeOf(const LocalFile& read);
// The cause's words, in Chinese, without punctuation, to stand in a sentence.
std::string_view causeText(FileCause cause);

}  // namespace vd
