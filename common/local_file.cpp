/*
 * Reads local files without waiting on special ones and without taking in more than a bound.
 * openLocalFile opens non-blocking, keeps the descriptor only for a regular file, clears the flag
 * and hands it to an OpenedLocalFile, which closes it unless it is released. readLocalFile refuses
 * a file already over the bound when opened, then reads to the end into a buffer that may grow one
 * byte past the bound, so a file that grew in the meantime still comes out TooLarge.
 */
#include "common/local_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vd {

// The descriptor moves and `other` is left at -1, so only one object ever closes it.
OpenedLocalFile::OpenedLocalFile(OpenedLocalFile&& other) noexcept
    : status(other.status), size(other.size), error(other.error), fd_(std::exchange(other.fd_, -1)) {}

OpenedLocalFile& OpenedLocalFile::operator=(OpenedLocalFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        status = other.status;
        size = other.size;
        error = other.error;
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OpenedLocalFile::~OpenedLocalFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t OpenedLocalFile::readUpTo(char* to, std::size_t size) {
    std::size_t have = 0;
    while (have < size) {
        // read may return fewer bytes than asked; the loop asks again for the rest, so a count
        // below `size` means the file ended.
        ssize_t got = ::read(fd_, to + have, size - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return -1;
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(have);
}

int OpenedLocalFile::release() { return std::exchange(fd_, -1); }

OpenedLocalFile openLocalFile(const std::string& path) {
    OpenedLocalFile result;
    // O_NONBLOCK: a FIFO with no writer opens at once instead of waiting for one.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = errno;
        result.status = errno == ENOENT || errno == ENOTDIR ? LocalFileStatus::Missing : LocalFileStatus::Unreadable;
        if (errno == ENXIO || errno == EISDIR) result.status = LocalFileStatus::NotAFile;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
        result.status = LocalFileStatus::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        result.status = LocalFileStatus::NotAFile;
    } else if (int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // Reads of a regular file never wait anyway; the flag is cleared so
        // whoever gets the descriptor sees an ordinary one.
        result.error = errno;
        result.status = LocalFileStatus::Unreadable;
    } else {
        result.status = LocalFileStatus::Read;
        result.size = static_cast<std::uint64_t>(info.st_size);
        result.fd_ = fd;
        return result;
    }
    ::close(fd);
    return result;
}

LocalFile readLocalFile(const std::string& path, std::uint64_t maxBytes) {
    LocalFile result;
    OpenedLocalFile file = openLocalFile(path);
    if (!file.opened()) {
        result.status = file.status;
        result.error = file.error;
        return result;
    }
    if (file.size > maxBytes) {
        result.status = LocalFileStatus::TooLarge;
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(file.size));
    std::size_t have = 0;
    for (;;) {
        // One byte past the bound shows a file that grew while it was read.
        if (have == result.bytes.size()) {
            // With a bound of 100 and a file of 100 bytes when opened, the buffer grows by min(1,
            // 65536) to 101; a read of 0 ends as Read, while one more byte makes have 101 and ends
            // as TooLarge.
            if (have > maxBytes) break;
            result.bytes.resize(have + std::min<std::uint64_t>(maxBytes + 1 - have, 65536));
        }
        const std::size_t wanted = result.bytes.size() - have;
        const std::int64_t got = file.readUpTo(result.bytes.data() + have, wanted);
        if (got < 0) {
            result.error = file.error;
            result.status = LocalFileStatus::Unreadable;
            break;
        }
        have += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < wanted) break;  // the end of the file
    }
    if (result.status != LocalFileStatus::Unreadable) {
        result.bytes.resize(have);
        result.status = have > maxBytes ? LocalFileStatus::TooLarge : LocalFileStatus::Read;
    }
    // Any result but Read drops its bytes and their memory, so a caller never sees part of a file.
    if (!result.read()) std::string().swap(result.bytes);
    return result;
}

}  // namespace vd
