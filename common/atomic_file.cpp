#include "common/atomic_file.h"

#include "common/paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd {
namespace {

// A hidden name beside `file`: ".<name><suffix>".
std::string besideFile(const std::string& file, const std::string& suffix) {
    std::string folder = paths::folder(file);
    return paths::join(folder.empty() ? "." : folder, "." + paths::fileName(file) + suffix);
}

}  // namespace

bool replaceFileAtomically(const std::string& file, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    std::string temp = besideFile(file, ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return false;
    bool ok = true;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else data += n, left -= static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

FileWriteLock::FileWriteLock(const std::string& file) {
    // Never removed: a writer may be waiting on this very file while another holds it.
    fd_ = ::open(besideFile(file, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) return;
    int locked;
    do locked = ::flock(fd_, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileWriteLock::~FileWriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace vd
