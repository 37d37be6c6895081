// The plain texts of the two playlist files, one line per entry ending in CR LF,
// fields joined by "|". Inside a field "%", "|", CR and LF are written as
// "%25", "%7C", "%0D" and "%0A", and a character that GBK cannot carry as its
// UTF-8 bytes in the same %XX form, so every title and path reads back whole.
#pragma once

#include "common/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vd {

struct CollectedAlbum {
    std::int32_t id = 0;
    std::string name;
    bool operator==(const CollectedAlbum&) const = default;
};

// "music.dll": f2 | f3 | f4 | f9 | f0 | f8 of each entry.
std::string formatPlaylistText(const std::vector<SongRecord>& songs);
// Fills f3, f4, f9, f0 and f8 back; a line that does not hold six fields is skipped.
std::vector<SongRecord> parsePlaylistText(std::string_view text);

// "music2.dll": the album id in decimal | the album name.
std::string formatAlbumsText(const std::vector<CollectedAlbum>& albums);
// A line that does not hold two fields is skipped.
std::vector<CollectedAlbum> parseAlbumsText(std::string_view text);

}  // namespace vd
