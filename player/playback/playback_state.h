// The transport's globals that the playlists, the catalogue and the album
// window share with it.
#pragma once

#include "common/guarded.h"
#include "common/records.h"

#include <atomic>
#include <vector>

namespace vd {

// The local playlist; entry i (from 1) is playlist[i - 1].
extern Guarded<std::vector<SongRecord>> playlist;
// Index in `playlist` of the entry last taken from it; 0 until one was taken.
extern std::atomic<int> currentIndex;
// 1 from a request for a new track until the play thread ends.
extern std::atomic<int> switchInProgress;
// 0 no repeat, 1 repeat the current song, 2 loop the playlist.
extern std::atomic<int> loopMode;

// The one way to start playing `currentSong`: a thread body that waits a second
// and opens the track only when no later request came meanwhile.
void startPlaybackDebounced();

}  // namespace vd
