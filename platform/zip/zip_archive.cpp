#include "platform/zip/zip_archive.h"

#include "common/gbk.h"
#include "common/text.h"

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::zip {
namespace {

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// libzip gives the stored bytes as they are only for names flagged UTF-8 (and
// ASCII ones); it turns every other name from CP437 into UTF-8, so the two
// readings tell the flag.
std::optional<std::string> entryName(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    if (!raw || !strict) return std::nullopt;
    std::string stored = raw;
    if (isAscii(stored)) return stored;
    if (stored == strict) return isUtf8(stored) ? std::optional(stored) : std::nullopt;
    return gbk::toUtf8(stored);
}

}  // namespace

std::unique_ptr<ZipArchive> ZipArchive::open(const std::string& path) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) return nullptr;
    std::unique_ptr<ZipArchive> opened(new ZipArchive(archive));
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        ZipEntry entry;
        entry.index = index;
        entry.name = entryName(archive, index);
        entry.directory = entry.name && !entry.name->empty() && entry.name->back() == '/';
        zip_stat_t info;
        zip_stat_init(&info);
        if (zip_stat_index(archive, index, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE)) entry.size = info.size;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t mode = attributes >> 16;
            const mode_t type = mode & S_IFMT;
            entry.link = type == S_IFLNK;
            entry.special = type != 0 && type != S_IFREG && type != S_IFDIR && type != S_IFLNK;
            entry.directory = entry.directory || type == S_IFDIR;
            if (mode & 0777) entry.permissions = mode & 0777;
        }
        opened->entries_.push_back(std::move(entry));
    }
    return opened;
}

ZipArchive::~ZipArchive() { zip_discard(static_cast<zip_t*>(handle_)); }

bool ZipArchive::extractEntry(const ZipEntry& entry, const std::string& path, std::uint32_t permissions) {
    auto* archive = static_cast<zip_t*>(handle_);
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive, entry.index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) return false;
    zip_file_t* in = zip_fopen_index(archive, entry.index, 0);
    if (!in) return false;
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (out < 0) {
        zip_fclose(in);
        return false;
    }
    bool ok = true;
    zip_uint64_t total = 0;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0) ok = false;  // damaged data or a wrong checksum
        if (n <= 0) break;
        if (static_cast<zip_uint64_t>(n) > info.size - total) {
            ok = false;  // more data than the entry declares
            break;
        }
        for (zip_int64_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            written += w;
        }
        if (!ok) break;
        total += static_cast<zip_uint64_t>(n);
    }
    ok = zip_fclose(in) == 0 && ok && total == info.size;
    // The mode given to open() is cut by the umask; the entry's own bits are meant.
    ok = ::fchmod(out, permissions) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace vd::zip
