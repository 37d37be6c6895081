// The rows of the playlist tree: one per playlist entry under the first
// header, one per collected album under the second, and the counts in both
// headers. Rows are only ever appended at the end of their group.
#pragma once

#include <cstdint>
#include <string>

namespace vd {

// Appends the row of the entry just appended to `playlist` and refreshes the
// first header's count. isNet 1 marks it a network song. Hold playlistLock
// around appending the entry and this call when other threads may add too.
void addPlaylistRow(const std::string& title, int isNet);

// Collects an album at the end of the second group unless it is collected
// already. Does not save.
void addCollectedAlbum(std::int32_t albumId, const std::string& name);

// 0 when some playlist entry has exactly this title, otherwise 1.
int isTitleNotInPlaylist(const std::string& title);
// 0 when the album is collected, otherwise 1.
int isAlbumNotCollected(std::int32_t albumId);

// The row of the second top-level row (the collected albums' header); 0 when
// there are fewer than two.
int findAlbumGroupRow();

// Header texts with their counts.
void showPlaylistCount(int entries);
void showAlbumCount(int albums);

}  // namespace vd
