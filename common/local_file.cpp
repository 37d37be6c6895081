#include "common/local_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd {

LocalFile readLocalFile(const std::string& path, std::uint64_t maxBytes) {
    LocalFile result;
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
    } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        result.status = LocalFileStatus::TooLarge;
    } else {
        result.bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t have = 0;
        for (;;) {
            // One byte past the bound shows a file that grew while it was read.
            if (have == result.bytes.size()) {
                if (have > maxBytes) break;
                result.bytes.resize(have + std::min<std::uint64_t>(maxBytes + 1 - have, 65536));
            }
            ssize_t got = ::read(fd, result.bytes.data() + have, result.bytes.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.error = errno;
                result.status = LocalFileStatus::Unreadable;
                break;
            }
            if (got == 0) break;
            have += static_cast<std::size_t>(got);
        }
        if (result.status != LocalFileStatus::Unreadable) {
            result.bytes.resize(have);
            result.status = have > maxBytes ? LocalFileStatus::TooLarge : LocalFileStatus::Read;
        }
    }
    ::close(fd);
    if (!result.read()) std::string().swap(result.bytes);
    return result;
}

}  // namespace vd
