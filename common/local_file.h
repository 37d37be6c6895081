// Reading a file from the local disk: only a regular file is read, opening
// never waits on a FIFO or a device, and no more than a bound is taken in
// where the whole file goes into memory.
#pragma once

#include <cstddef>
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

// A regular file opened for reading in pieces; the descriptor blocks as usual
// and is closed with the object.
class OpenedLocalFile {
public:
    OpenedLocalFile() = default;
    OpenedLocalFile(OpenedLocalFile&& other) noexcept;
    OpenedLocalFile& operator=(OpenedLocalFile&& other) noexcept;
    ~OpenedLocalFile();

    LocalFileStatus status = LocalFileStatus::Missing;  // Read once opened
    std::uint64_t size = 0;                             // the size when it was opened
    int error = 0;                                      // the errno behind Unreadable

    bool opened() const { return status == LocalFileStatus::Read; }
    int fd() const { return fd_; }
    // Reads on until `size` bytes are in or the file ends: the count read, or
    // -1 when reading failed (`error` says why).
    std::int64_t readUpTo(char* to, std::size_t size);
    // Hands the descriptor over to the caller, who closes it.
    int release();

private:
    friend OpenedLocalFile openLocalFile(const std::string& path);
    int fd_ = -1;
};

// Opens under the rules of readLocalFile, without a bound: Read, Missing,
// NotAFile or Unreadable. Follows symbolic links.
OpenedLocalFile openLocalFile(const std::string& path);

}  // namespace vd
