// The songs of the album window: each "某专辑" reply replaces the track list
// and `albumSongs` together and shows whether the album is collected.
#pragma once

#include "common/records.h"
#include "online/session/reply.h"

namespace vd {
class PlayerCore;
}

namespace vd::online {

class ServerSession;

class AlbumSongs {
public:
    AlbumSongs(PlayerCore& player, ServerSession& session);

    void addReplyHandlers();
    // On the connection's worker; a line too short for a song is left out.
    void fillAlbumSongs(const FieldsReply& reply);

private:
    PlayerCore& player_;
    ServerSession& session_;
};

}  // namespace vd::online
