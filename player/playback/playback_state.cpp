/*
 * Defines the shared playback globals, each starting at zero or empty.
 */
#include "player/playback/playback_state.h"

namespace vd {

Guarded<std::vector<SongRecord>> playlist;
std::atomic<int> currentIndex{0};
std::atomic<int> switchInProgress{0};
std::atomic<int> loopMode{0};

}  // namespace vd
