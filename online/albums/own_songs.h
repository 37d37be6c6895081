// The user's uploaded songs on the panel's manage page: each "用户专辑" reply
// replaces the list and the keys behind its rows; a right click deletes the
// selected song on the server ("删除歌曲") and from the list.
#pragma once

#include "online/session/reply.h"

#include <mutex>
#include <string>
#include <vector>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class ServerSession;

// The server's two keys of one uploaded song.
struct UploadedSongRecord {
    std::string key1;
    std::string key2;
    bool operator==(const UploadedSongRecord&) const = default;
};

class OwnSongs {
public:
    OwnSongs(PlayerCore& player, ServerSession& session);

    // UI thread, before the main window loads.
    void bind();
    // "用户专辑".
    void addReplyHandlers();

    // On the connection's worker; a line of fewer than four fields is left out.
    void fillOwnSongs(const FieldsReply& reply);
    // UI thread: asks, and removes the row once the request went out.
    void deleteOwnSong();

    std::vector<UploadedSongRecord> ownAlbumSongs() const;

private:
    PlayerCore& player_;
    ServerSession& session_;
    // Keeps ownAlbumSongs_ and the manage list's rows in step: entry r belongs
    // to row r. Held only while both change, never across a box or a send.
    mutable std::mutex lock_;
    std::vector<UploadedSongRecord> ownAlbumSongs_;
};

}  // namespace vd::online
