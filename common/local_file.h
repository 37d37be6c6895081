// Reading a data file of our own (a list, a resume record, a settings file)
// from the local disk: only a regular file is read, opening never waits on a
// FIFO or a device, and no more than a bound is taken in.
#pragma once

#include <cstdint>
#include <string>

namespace vd {

enum class LocalFileStatus {
    Read,        // `bytes` holds the whole file
    Missing,     // nothing at that name
    NotAFile,    // a folder, FIFO, device or socket
    TooLarge,    // larger than the bound
    Unreadable,  // opening or reading failed
};

struct LocalFile {
    LocalFileStatus status = LocalFileStatus::Missing;
    std::string bytes;
    int error = 0;  // the errno behind Unreadable

    bool read() const { return status == LocalFileStatus::Read; }
};

// Follows symbolic links, as opening the file by name would.
LocalFile readLocalFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace vd
