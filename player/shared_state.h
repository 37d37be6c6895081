// The records that the player core and its modules share. Each lives as long
// as the player; shared records sit behind a lock of their own.
#pragma once

#include "common/datetime.h"
#include "common/guarded.h"
#include "common/records.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace vd {

struct SharedState {
    // Set once by the start-up before any other thread runs.
    std::string runDirectory;     // the player's folder, no trailing "/"
    std::string pictureCacheDir;  // runDirectory + "/picture/"
    int ownProcessId = 0;

    // The server clock at start-up, when it could be read.
    Guarded<std::optional<DateTime>> startServerTime;

    // True while a user is logged in.
    std::atomic<bool> loggedIn{false};
    Guarded<UserRecord> currentUser;

    // The album chart, and the songs of the album shown in the album window;
    // both numbered from 1 (entry i is [i - 1]) and replaced by server replies.
    Guarded<std::vector<AlbumRecord>> albumChart;
    Guarded<std::vector<SongRecord>> albumSongs;

    // The information centre's online time text.
    Guarded<std::string> onlineMinutesText;
};

}  // namespace vd
