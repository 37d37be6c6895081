// The song lines of the server's replies: a catalogue or search line (id, list,
// title, duration, three fields of its own, main URL, alternative URL, price)
// and an album song line (id, album, title, duration, three fields, URL, price).
#pragma once

#include "common/records.h"

#include <optional>
#include <string>
#include <vector>

namespace vd::online {

enum class SongLineKind : int {
    Catalogue = 0,  // a catalogue or search line
    Album = 1,      // an album song line
};

// Fills the record from the parts of one line. Fields the line does not carry
// keep their values.
void parseSongLine(SongRecord& record, const std::vector<std::string>& parts, SongLineKind kind);

// A fresh record from one catalogue line; nothing when the line is short or its
// list number is not 1 to 6.
std::optional<SongRecord> catalogueSong(const std::string& line);
// A fresh record from one album song line; nothing when the line is short.
std::optional<SongRecord> albumSong(const std::string& line);

}  // namespace vd::online
