// The player's globals that several subsystems read. Each lives from start-up
// to the end of the process; shared records sit behind a lock of their own.
#pragma once

#include "common/datetime.h"
#include "common/guarded.h"
#include "common/records.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd {

// The three locks of playback and list handling. They are never destroyed: the
// one-shot threads that use them are never joined.
extern std::recursive_mutex playLock;
extern std::recursive_mutex albumLoadLock;
extern std::recursive_mutex listPlayLock;

// Set once by the start-up before any other thread runs.
extern std::string runDirectory;     // the player's folder, no trailing "/"
extern std::string pictureCacheDir;  // runDirectory + "/picture/"
extern int ownProcessId;

// The server clock at start-up, when it could be read.
extern Guarded<std::optional<DateTime>> startServerTime;

// Account state: 1 while a user is logged in.
extern std::atomic<int> loggedIn;
extern Guarded<UserRecord> currentUser;

// The song to be played or being played.
extern Guarded<SongRecord> currentSong;

// The album chart, and the songs of the album shown in the album window; both
// numbered from 1 (entry i is [i - 1]) and replaced by server replies.
extern Guarded<std::vector<AlbumRecord>> albumChart;
extern Guarded<std::vector<SongRecord>> albumSongs;

// The information centre's online time text.
extern Guarded<std::string> onlineMinutesText;

}  // namespace vd
