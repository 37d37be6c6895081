/*
 * Defines the player's shared locks, folder paths, process id and guarded records. Each one starts
 * empty, zero or default until start-up or a server reply fills it.
 */
#include "player/shared_state.h"

namespace vd {

std::recursive_mutex playLock;
std::recursive_mutex albumLoadLock;
std::recursive_mutex listPlayLock;

std::string runDirectory;
std::string pictureCacheDir;
int ownProcessId = 0;

Guarded<std::optional<DateTime>> startServerTime;

std::atomic<int> loggedIn{0};
Guarded<UserRecord> currentUser;
Guarded<SongRecord> currentSong;
Guarded<std::vector<AlbumRecord>> albumChart;
Guarded<std::vector<SongRecord>> albumSongs;
Guarded<std::string> onlineMinutesText;

}  // namespace vd
