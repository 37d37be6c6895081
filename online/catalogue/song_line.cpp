/*
 * Turns one "|"-separated song line into a SongRecord. catalogueSong and albumSong split the line
 * and refuse one with too few parts; catalogueSong also refuses a line whose list part is not one
 * character from 1 to 6. Both then hand the parts to parseSongLine, which copies them into the
 * record field by field, by position.
 */
#include "online/catalogue/song_line.h"

#include "common/text.h"

namespace vd::online {
namespace {
constexpr std::size_t kCatalogueParts = 10;
constexpr std::size_t kAlbumParts = 9;
}  // namespace

void parseSongLine(SongRecord& r, const std::vector<std::string>& parts, SongLineKind kind) {
    // Positions count from 1, and a position past the end of the line leaves the field as it was.
    // With only 8 parts, part(9, …) and part(10, …) do nothing.
    auto part = [&](std::size_t i, std::string& field) {
        if (i <= parts.size()) field = parts[i - 1];
    };
    part(1, r.id());
    part(3, r.title());
    part(4, r.duration());
    part(5, r.extra1());
    part(6, r.extra2());
    part(7, r.extra3());
    part(8, r.url());
    // Positions 2 and 9 mean different fields for the two kinds. A catalogue line carries its
    // price at position 10, an album line at position 9.
    if (kind == SongLineKind::Catalogue) {
        part(2, r.listNumber());
        part(9, r.altUrl());
        part(10, r.price());
    } else {
        part(2, r.albumId());
        part(9, r.price());
    }
}

std::optional<SongRecord> catalogueSong(const std::string& line) {
    std::vector<std::string> parts = splitText(line, "|");
    if (parts.size() < kCatalogueParts) return std::nullopt;
    const std::string& list = parts[1];
    if (list.size() != 1 || list[0] < '1' || list[0] > '6') return std::nullopt;
    SongRecord record;
    parseSongLine(record, parts, SongLineKind::Catalogue);
    return record;
}

std::optional<SongRecord> albumSong(const std::string& line) {
    std::vector<std::string> parts = splitText(line, "|");
    if (parts.size() < kAlbumParts) return std::nullopt;
    SongRecord record;
    parseSongLine(record, parts, SongLineKind::Album);
    return record;
}

}  // namespace vd::online
