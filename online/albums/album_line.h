// The album lines of the "全专属" reply (id, owner, avatar URL, name,
// introduction, cover URL, rank value) and the order of the chart.
#pragma once

#include "common/records.h"

#include <optional>
#include <string>
#include <vector>

namespace vd::online {

// A record from one line; nothing when the line has fewer than seven fields.
std::optional<AlbumRecord> albumLine(const std::string& line);

// Highest rank value first; albums of equal value keep their order. A rank
// value that is not a number counts as 0.
void sortByRank(std::vector<AlbumRecord>& albums);

}  // namespace vd::online
