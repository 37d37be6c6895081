/*
 * Parses a "|"-separated album line into an AlbumRecord by position, and orders a chart by its
 * numeric rank.
 */
#include "online/albums/album_line.h"

#include "common/text.h"

#include <algorithm>

namespace vd::online {
namespace {
constexpr std::size_t kAlbumParts = 7;
}

std::optional<AlbumRecord> albumLine(const std::string& line) {
    std::vector<std::string> parts = splitText(line, "|");
    // Parts past the seventh are ignored, so a line with extra fields still parses.
    if (parts.size() < kAlbumParts) return std::nullopt;
    AlbumRecord album;
    album.key = parts[0];
    album.owner = parts[1];
    album.avatarUrl = parts[2];
    album.name = parts[3];
    album.introduction = parts[4];
    album.coverUrl = parts[5];
    album.rankValue = parts[6];
    return album;
}

void sortByRank(std::vector<AlbumRecord>& albums) {
    std::stable_sort(albums.begin(), albums.end(), [](const AlbumRecord& a, const AlbumRecord& b) {
        // The rank text is parsed again on each comparison, not cached.
        return parseInteger(a.rankValue) > parseInteger(b.rankValue);
    });
}

}  // namespace vd::online
