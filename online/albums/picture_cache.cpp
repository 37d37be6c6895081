#include "online/albums/picture_cache.h"

#include "common/atomic_file.h"
#include "common/local_file.h"
#include "common/paths.h"
#include "common/settings.h"
#include "common/text.h"
#include "platform/http/http_get.h"

#include <algorithm>

namespace vd::online {
namespace {

constexpr std::size_t kMaxKeyDigits = 20;
constexpr std::size_t kMaxExtension = 5;
constexpr const char* kFallbackExtension = "img";

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetterOrDigit(char c) { return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string urlOf(const AlbumRecord& album, PictureKind kind) {
    return kind == PictureKind::Cover ? album.coverUrl : album.avatarUrl;
}

std::uint64_t pictureBound() {
    return static_cast<std::uint64_t>(std::max(settings::integer("http.picture_max_bytes"), 0LL));
}

// A cached picture is what a fetch stored: the fetch's bound is the read's too,
// so a stored picture is never one the cache then refuses. Anything else at the
// name (a folder, a FIFO, a device, a larger file) is no picture.
std::string readFile(const std::string& path) {
    LocalFile read = readLocalFile(path, pictureBound());
    return read.read() ? std::move(read.bytes) : std::string();
}

}  // namespace

std::string pictureFileName(const std::string& key, PictureKind kind, const std::string& url) {
    if (key.empty() || key.size() > kMaxKeyDigits || !std::all_of(key.begin(), key.end(), isAsciiDigit)) return {};
    std::string extension = getTextAfterLast(url, ".");
    if (extension.empty() || extension.size() > kMaxExtension ||
        !std::all_of(extension.begin(), extension.end(), isAsciiLetterOrDigit))
        extension = kFallbackExtension;
    return key + (kind == PictureKind::Cover ? "fm." : "tx.") + extension;
}

std::string PictureCache::path(const AlbumRecord& album, PictureKind kind) const {
    std::string name = pictureFileName(album.key, kind, urlOf(album, kind));
    return name.empty() || folder_.empty() ? std::string() : paths::join(folder_, name);
}

std::string PictureCache::cached(const AlbumRecord& album, PictureKind kind) const {
    std::string file = path(album, kind);
    return file.empty() ? std::string() : readFile(file);
}

std::string PictureCache::load(const AlbumRecord& album, PictureKind kind, bool store) const {
    std::string bytes = cached(album, kind);
    if (!bytes.empty()) return bytes;
    bytes = fetchPicture(urlOf(album, kind));
    std::string file = path(album, kind);
    // Written whole: two threads may store the same picture at once.
    if (store && !bytes.empty() && !file.empty()) replaceFileAtomically(file, bytes);
    return bytes;
}

std::string fetchPicture(const std::string& url) { return http::get(url, static_cast<std::size_t>(pictureBound())); }

}  // namespace vd::online
