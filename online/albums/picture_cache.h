// The picture cache: album covers and owners' avatars kept in one flat folder
// under names made from the album's key and the picture URL's extension
// ("12fm.jpg", "12tx.png"). A file that holds bytes is used as it is; nothing
// is refreshed or removed. What is no regular file within the picture bound
// counts as no picture: it is fetched again, and stored when it can be.
#pragma once

#include "common/records.h"

#include <string>

namespace vd::online {

enum class PictureKind { Cover, Avatar };

// The cache file's name; empty when the key is not a decimal number, so no
// name made from server text can leave the folder. An extension other than one
// to five letters or digits becomes "img".
std::string pictureFileName(const std::string& key, PictureKind kind, const std::string& url);

class PictureCache {
public:
    // `folder` is read at each use: the start-up sets it before any picture is asked for.
    explicit PictureCache(const std::string& folder) : folder_(folder) {}

    // The file of the album's picture; empty when it has no cache name or the
    // folder is not set yet.
    std::string path(const AlbumRecord& album, PictureKind kind) const;
    // The picture's bytes from the cache; empty when its file is missing, empty,
    // no regular file or larger than a fetched picture may be.
    std::string cached(const AlbumRecord& album, PictureKind kind) const;
    // From the cache, else fetched; bytes fetched are written to the cache when
    // `store` is set. A failed fetch gives the empty text and writes nothing.
    std::string load(const AlbumRecord& album, PictureKind kind, bool store) const;

private:
    const std::string& folder_;
};

// An HTTP GET of a picture: http and https only, within the time-out and the
// size limit of the settings; empty when nothing could be fetched.
std::string fetchPicture(const std::string& url);

}  // namespace vd::online
