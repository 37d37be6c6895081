// The two enciphered playlist files in the player's folder: "music.dll" (the
// playlist) and "music2.dll" (the collected albums).
#pragma once

#include <string>

namespace vd {

std::string playlistFile();         // runDirectory + "/music.dll"
std::string collectedAlbumsFile();  // runDirectory + "/music2.dll"

// Writes both files, each through a temporary file and a rename. With
// showMessage 1 success is confirmed; a failed write of either file is always
// reported. Any thread, but never while holding playlistLock.
void savePlaylists(int showMessage);

// Reads both files into the lists and the tree, once at start-up. A missing file
// is an empty list; a damaged one is reported and read as nothing at all.
void loadPlaylists();

}  // namespace vd
