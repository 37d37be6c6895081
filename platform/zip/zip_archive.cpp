/*
 * Opens an archive through the zip module and reads every entry's name, kind, declared size and
 * permission bits once into a list; a later call streams one entry's bytes into a new file. Each
 * name is read twice, as stored and as the module reads it, to tell flagged-UTF-8 names from GBK
 * ones. Extraction checks the bytes against the declared size and the module's checksum, and
 * removes the file it made on any failure.
 */
#include "platform/zip/zip_archive.h"

#include "common/gbk.h"
#include "common/text.h"
#include "platform/zip/zip_module.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::zip {
namespace {

// No byte with its high bit set means every encoding the module may apply reads the name the same
// way, so such names come back as stored.
bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// libzip gives the stored bytes as they are only for names flagged UTF-8 (and
// ASCII ones); it turns every other name from CP437 into UTF-8, so the two
// readings tell the flag.
std::optional<std::string> entryName(const ZipModule& zip, void* archive, std::uint64_t index) {
    const char* raw = zip.entryName(archive, index, true);
    const char* strict = zip.entryName(archive, index, false);
    if (!raw || !strict) return std::nullopt;
    std::string stored = raw;
    if (isAscii(stored)) return stored;
    // Equal readings mean the module did not convert the name, so it is flagged UTF-8; a flagged
    // name with invalid bytes gets no name at all.
    if (stored == strict) return isUtf8(stored) ? std::optional(stored) : std::nullopt;
    return gbk::toUtf8(stored);
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path) {
    const ZipModule* zip = zipModule();
    void* archive = zip ? zip->open(path.c_str()) : nullptr;
    if (!archive) return nullptr;
    std::unique_ptr<ZipArchive> opened(new ZipArchive(*zip, archive));
    const std::int64_t count = zip->entryCount(archive);
    for (std::int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::uint64_t>(i);
        ZipEntry entry;
        entry.index = index;
        entry.name = entryName(*zip, archive, index);
        // A trailing slash marks a directory even when the entry carries no Unix mode; a missing
        // name gives false here.
        entry.directory = entry.name && !entry.name->empty() && entry.name->back() == '/';
        // The result is ignored, so a size the module cannot report stays 0.
        zip->entrySize(archive, index, &entry.size);
        std::uint32_t mode = 0;
        if (zip->entryMode(archive, index, &mode)) {
            // For example, mode 0100755 gives a regular file with permissions 0755, and 0120777 a
            // link; a type of 0 counts as neither special nor directory.
            const mode_t type = mode & S_IFMT;
            entry.link = type == S_IFLNK;
            entry.special = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
            entry.directory = entry.directory || type == S_IFDIR;
            // Zero permission bits leave the 0644 default in place.
            if (mode & 0777) entry.permissions = mode & 0777;
        }
        opened->entries_.push_back(std::move(entry));
    }
    return opened;
}

ZipArchive::~ZipArchive() { zip_.discard(handle_); }

bool ZipArchive::extractEntry(const ZipEntry& entry, const std::string& path, std::uint32_t permissions) {
    std::uint64_t size = 0;
    // The size is asked of the module again, not taken from the entry passed in.
    if (!zip_.entrySize(handle_, entry.index, &size)) return false;
    void* in = zip_.openEntry(handle_, entry.index);
    if (!in) return false;
    // O_EXCL fails on any existing path instead of writing over it, and O_NOFOLLOW refuses a
    // symbolic link at the last component.
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (out < 0) {
        zip_.closeEntry(in);
        return false;
    }
    bool ok = true;
    std::uint64_t total = 0;
    char buffer[64 * 1024];
    for (;;) {
        const std::int64_t n = zip_.readEntry(in, buffer, sizeof buffer);
        if (n < 0) ok = false;  // damaged data or a wrong checksum
        if (n <= 0) break;
        // Total never passes size, so the subtraction cannot wrap; with 100 declared and 90
        // written, a 20-byte chunk exceeds the 10 left and fails.
        if (static_cast<std::uint64_t>(n) > size - total) {
            ok = false;  // more data than the entry declares
            break;
        }
        for (std::int64_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<std::size_t>(n - written));
            // An interrupted write is tried again with the same remainder.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            written += w;
        }
        if (!ok) break;
        total += static_cast<std::uint64_t>(n);
    }
    // The entry is closed even after a failure; its result reports the checksum, and total equal
    // to size catches data that ended early.
    ok = zip_.closeEntry(in) == 0 && ok && total == size;
    // The mode given to open() is cut by the umask; the entry's own bits are meant.
    ok = ::fchmod(out, permissions) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    // Unlinking comes after the close so no descriptor stays open on the removed file.
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace vd::zip
