/*
 * Streams one announced upload into a temporary file that mkstemp creates in the account's folder,
 * counting bytes against the header's size. append writes chunks until the count reaches that
 * size. moveTo then syncs the file, renames it within the same folder and gives up ownership.
 * discard, which the destructor runs, closes and deletes any file the receiver still owns. Every
 * method checks the open descriptor fd_ through ok().
 */
#include "devserver/protocol/upload_receiver.h"

#include "devserver/protocol/file_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace vd::devserver {

UploadReceiver::UploadReceiver(UploadHeader header, std::filesystem::path folder)
    : header_(std::move(header)), folder_(std::move(folder)) {
    std::error_code failed;
    // Errors go into `failed` instead of throwing; on failure fd_ stays -1, so ok() is false.
    std::filesystem::create_directories(folder_, failed);
    if (failed) return;
    std::string pattern = (folder_ / ".part-XXXXXX").string();
    // mkstemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer rather
    // than the string's const data.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    // temporary_ keeps the name mkstemp produced, so discard can delete it and moveTo can rename
    // it.
    if (fd_ >= 0) temporary_ = name.data();
}

UploadReceiver::~UploadReceiver() { discard(); }

void UploadReceiver::discard() {
    // After a successful moveTo fd_ is -1, so the renamed file is left where it is.
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

bool UploadReceiver::belongsTo(std::string_view account, std::string_view serverName, std::uint32_t size) const {
    return ok() && account == header_.account && serverName == header_.serverName && size == header_.size;
}

bool UploadReceiver::append(std::string_view chunk) {
    if (!ok()) return false;
    // The check compares against the room left rather than computing written_ + size: with a size
    // of 10 and 8 written, a 3-byte chunk exceeds the 2 bytes left and spoils the upload.
    if (chunk.size() > header_.size - written_) {
        discard();
        return false;
    }
    while (!chunk.empty()) {
        const ssize_t n = ::write(fd_, chunk.data(), chunk.size());
        // A write interrupted by a signal is retried, and a short write loops on the rest of the
        // chunk.
        if (n < 0 && errno == EINTR) continue;
        // A result of zero, or any error other than EINTR, spoils the whole upload and deletes its
        // file.
        if (n <= 0) {
            discard();
            return false;
        }
        written_ += static_cast<std::uint64_t>(n);
        chunk.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool UploadReceiver::moveTo(const std::filesystem::path& target) {
    // Only a complete file moves, and only to a direct child of its own folder that staysInside
    // accepts.
    if (!complete() || target.parent_path() != folder_ || !staysInside(folder_, target)) return false;
    // The data is synced before the rename makes the file visible under its final name.
    if (::fsync(fd_) != 0) return false;
    std::error_code failed;
    // If the rename fails, the receiver still owns the temporary file, and the destructor removes
    // it.
    std::filesystem::rename(temporary_, target, failed);
    if (failed) return false;
    ::close(fd_);
    fd_ = -1;
    return true;
}

}  // namespace vd::devserver
