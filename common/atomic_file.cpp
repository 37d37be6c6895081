#include "common/atomic_file.h"

#include "common/paths.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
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

constexpr std::string_view kTempMark = ".tmp-";

// The temporary names are ".<name>.tmp-<process id>-<count>".
std::string temporaryName(const std::string& file, pid_t process, unsigned count) {
    return besideFile(file, std::string(kTempMark) + std::to_string(process) + "-" + std::to_string(count));
}

// The process that made the temporary file `name`, whose names start with
// `prefix`; 0 when the name is not one of ours.
pid_t temporaryOwner(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return 0;
    name.remove_prefix(prefix.size());
    pid_t process = 0;
    auto [afterId, idError] = std::from_chars(name.data(), name.data() + name.size(), process);
    if (idError != std::errc() || process <= 0 || afterId == name.data() + name.size() || *afterId != '-') return 0;
    unsigned count = 0;
    auto [end, countError] = std::from_chars(afterId + 1, name.data() + name.size(), count);
    return countError == std::errc() && end == name.data() + name.size() ? process : 0;
}

bool processIsGone(pid_t process) { return ::kill(process, 0) != 0 && errno == ESRCH; }

// A write cut short by a kill leaves its temporary file behind, hidden; the next
// write of the same file removes those of processes that no longer run.
void removeStaleTemporaries(const std::string& file) {
    std::string folder = paths::folder(file);
    std::string prefix = "." + paths::fileName(file) + std::string(kTempMark);
    std::error_code error;
    std::filesystem::directory_iterator end;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error); !error && it != end;
         it.increment(error)) {
        pid_t owner = temporaryOwner(it->path().filename().string(), prefix);
        if (owner != 0 && processIsGone(owner)) ::unlink(it->path().c_str());
    }
}

}  // namespace

bool replaceFileAtomically(const std::string& file, std::string_view bytes) {
    return replaceFileAtomically(file, bytes, static_cast<int*>(nullptr));
}

bool replaceFileAtomically(const std::string& file, std::string_view bytes, mode_t mode) {
    return replaceFileAtomically(file, bytes, mode, nullptr);
}

bool replaceFileAtomically(const std::string& file, std::string_view bytes, int* error) {
    mode_t mode = 0644;
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
    return replaceFileAtomically(file, bytes, mode, error);
}

bool replaceFileAtomically(const std::string& file, std::string_view bytes, mode_t mode, int* error) {
    static std::atomic<unsigned> counter{0};
    int failure = 0;
    // The first step that fails says why; what follows it only cleans up.
    auto fail = [&failure](int why) {
        if (failure == 0) failure = why != 0 ? why : EIO;
    };
    removeStaleTemporaries(file);
    std::string temp = temporaryName(file, ::getpid(), counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (error) *error = errno != 0 ? errno : EIO;
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (failure == 0 && left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(errno);
        else if (n == 0) fail(ENOSPC);  // a regular file takes nothing only when there is no room
        else data += n, left -= static_cast<std::size_t>(n);
    }
    if (failure == 0 && ::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) fail(errno);
    if (failure == 0 && std::rename(temp.c_str(), file.c_str()) != 0) fail(errno);
    if (failure != 0) ::unlink(temp.c_str());
    if (error) *error = failure;
    return failure == 0;
}

FileWriteLock::FileWriteLock(const std::string& file) {
    // Never removed: a writer may be waiting on this very file while another holds it.
    const std::string lock = besideFile(file, ".lock");
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    int locked;
    do locked = ::flock(fd_, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        error_ = errno;
        ::close(fd_);
        fd_ = -1;
    }
}

FileWriteLock::~FileWriteLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace vd
