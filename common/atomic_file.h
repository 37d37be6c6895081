// Replacing a file's contents so that no reader ever sees it half written, and
// so that writers in several processes never lose each other's changes.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace vd {

// Writes bytes to a temporary file beside `file`, flushes it to disk and renames
// it over `file`. On any failure the old file is left as it was, the temporary
// file is removed, and the result is false. Temporary files of `file` that
// processes no longer running left behind are removed first.
bool replaceFileAtomically(const std::string& file, std::string_view bytes);
// The same, the new file taking `mode` in place of the mode of the file it replaces.
bool replaceFileAtomically(const std::string& file, std::string_view bytes, mode_t mode);
// The same, saying why a write failed: on failure `error` holds the errno of
// the step that failed (ENOSPC when the disk is full); 0 on success.
bool replaceFileAtomically(const std::string& file, std::string_view bytes, int* error);
bool replaceFileAtomically(const std::string& file, std::string_view bytes, mode_t mode, int* error);

// Held by a writer from reading `file` to replacing it; a writer in any process
// that takes the lock of the same file waits until it is released. It lives in
// a hidden file beside `file`, since every write replaces the file itself.
class FileWriteLock {
public:
    explicit FileWriteLock(const std::string& file);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    // False when the lock could not be taken (the folder is missing or read-only).
    bool held() const { return fd_ >= 0; }
    // Why it was not taken: the errno of the step that failed; 0 when held.
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace vd
