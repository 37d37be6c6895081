#include "platform/zip/staged_move.h"

#include "platform/zip/unpack_steps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vd::zip {
namespace fs = std::filesystem;

namespace {

struct Placed {
    fs::path staged;
    fs::path target;
    fs::path old;  // a second name of the replaced file; empty when there was none
    bool moved = false;
};

// A filesystem that keeps no sync of its own (some FUSE and network mounts) is no reason to fail.
bool synced(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP; }

int failure(int error) { return error != 0 ? error : EIO; }

// Flushes the file at `path` to disk; 0 or the errno that kept it from it.
int syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    const int error = synced(fd) ? 0 : failure(errno);
    ::close(fd);
    return error;
}

// A folder's names on disk, as far as its filesystem syncs a folder at all.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The bytes of the regular file `from` in a new file `to` with its mode, on disk;
// 0 or the errno of the step that failed. Only a regular file is copied, never
// through a link, and opening never waits on a FIFO, as for every local read;
// the bytes pass through a small buffer and are never taken in whole.
int copyFile(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return failure(errno);
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return EISDIR;
    }
    const mode_t mode = info.st_mode & 0777;
    ::unlink(to.c_str());  // what a kill left there, read-only perhaps
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode | S_IWUSR);
    if (out < 0) {
        const int error = failure(errno);
        ::close(in);
        return error;
    }
    // A kill from here on leaves a copy cut short at `to`.
    beforeStep("copy aside", to.string());
    int error = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = failure(errno);
        if (n <= 0) break;
        for (ssize_t done = 0; error == 0 && done < n;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) error = failure(errno);
            else if (written == 0) error = ENOSPC;
            else done += written;
        }
        if (error != 0) break;
    }
    ::close(in);
    if (error == 0) ::fchmod(out, mode);  // the mode the old file had, whatever the umask
    if (error == 0 && !synced(out)) error = failure(errno);
    if (::close(out) != 0 && error == 0) error = failure(errno);
    return error;
}

// The file at `name` also named `aside`, so that it stays at its name until a
// rename replaces it: a hard link, or where the filesystem refuses one (FAT,
// exFAT, many FUSE and SMB mounts, another user's file under protected hard
// links) a whole copy that takes its name only once it is on disk. A move
// resumed after a kill finds the second name made already: it is the file that
// stood there first, and it is kept. 0 or the errno of the step that failed.
int keepAside(const fs::path& name, const fs::path& aside, const fs::path& copyName) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(aside, ec))) return fs::is_directory(fs::symlink_status(aside, ec)) ? EISDIR : 0;
    beforeStep("link aside", name.string());
    fs::create_hard_link(name, aside, ec);
    if (!ec) return 0;
    // The copy's name is no replaced file: a copy cut short is never taken for the old one.
    if (const int error = copyFile(name, copyName); error != 0) {
        ::unlink(copyName.c_str());
        return error;
    }
    beforeStep("rename copy aside", aside.string());
    if (std::rename(copyName.c_str(), aside.c_str()) != 0) return failure(errno);
    return 0;
}

class Placement {
public:
    Placement(fs::path staging, fs::path folder, fs::path aside)
        : staging_(std::move(staging)), folder_(std::move(folder)), aside_(std::move(aside)),
          copyName_(copyBeingWritten(aside_.string())) {}

    // 0 or the errno of the step that failed.
    int place(const fs::path& relative) {
        const fs::path from = staging_ / relative;
        const fs::path to = folder_ / relative;
        std::error_code ec;
        const fs::file_status source = fs::symlink_status(from, ec);
        const fs::file_status target = fs::symlink_status(to, ec);
        if (fs::is_directory(source)) {
            if (fs::exists(target)) return fs::is_directory(target) ? 0 : ENOTDIR;  // never through a link
            beforeStep("make folder", to.string());
            if (!fs::create_directory(to, ec) || ec) return failure(ec.value());
            created_.push_back(to);
            return 0;
        }
        if (!fs::is_regular_file(source)) return EISDIR;
        Placed entry{from, to, {}, false};
        if (fs::exists(target)) {
            if (fs::is_directory(target)) return EISDIR;
            entry.old = aside_ / relative;
            fs::create_directories(entry.old.parent_path(), ec);
            if (const int error = keepAside(to, entry.old, copyName_); error != 0) return error;
        }
        // The new file's bytes reach the disk before its name does.
        if (const int error = syncFile(from); error != 0) return error;
        placed_.push_back(entry);
        // One rename: the name holds the old file or the new one, never nothing.
        beforeStep("rename in", to.string());
        fs::rename(from, to, ec);
        if (ec) return failure(ec.value());
        placed_.back().moved = true;
        folders_.insert(to.parent_path());
        return 0;
    }

    void syncFolders() const {
        for (const fs::path& folder : folders_) syncFolder(folder);
    }

    // True when every replaced file is back at its name.
    bool undo() {
        bool restored = true;
        for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
            if (!it->moved) continue;  // the old file never left its name
            // The old file goes back over the new one in one rename; a new file alone goes back whence it came.
            std::error_code ec;
            if (!it->old.empty()) {
                fs::rename(it->old, it->target, ec);
                restored = restored && !ec;
            } else {
                fs::rename(it->target, it->staged, ec);
            }
        }
        std::error_code ignored;
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) fs::remove(*it, ignored);
        syncFolders();
        return restored;
    }

private:
    fs::path staging_, folder_, aside_, copyName_;
    std::vector<Placed> placed_;
    std::vector<fs::path> created_;
    std::set<fs::path> folders_;
};

}  // namespace

std::string copyBeingWritten(const std::string& aside) {
    const fs::path folder(aside);
    return (folder / folder.filename()).string();
}

MoveResult moveIntoPlace(const std::string& staging, const std::string& folder, const std::string& aside, int* error) {
    auto fail = [error](int why) {
        if (error) *error = failure(why);
    };
    // The whole list first: files are renamed out of the tree being walked.
    std::vector<fs::path> relatives;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        relatives.push_back(it->path().lexically_relative(staging));
    if (ec) {
        fail(ec.value());
        return MoveResult::NotMoved;
    }

    Placement placement(staging, folder, aside);
    for (const fs::path& relative : relatives) {
        if (const int why = placement.place(relative); why != 0) {
            fail(why);
            return placement.undo() ? MoveResult::NotMoved : MoveResult::NotRestored;
        }
    }
    placement.syncFolders();
    if (error) *error = 0;
    return MoveResult::Moved;
}

}  // namespace vd::zip
