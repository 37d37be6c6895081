// Creating an own album on the panel's create page: the name, introduction,
// cover and avatar are checked before the "建专辑" request goes out; the
// "创建好" reply adds the new album to the choice of own albums. The two
// "打开" buttons pick the pictures and advise on their size.
#pragma once

#include "online/session/reply.h"

#include <cstdint>
#include <string>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class Account;
class ServerSession;

constexpr std::uint64_t kCoverLimit = 102400;  // a cover must be smaller
constexpr std::uint64_t kAvatarLimit = 30720;  // an avatar must be smaller

class AlbumCreation {
public:
    AlbumCreation(PlayerCore& player, ServerSession& session, Account& account);

    // UI thread, before the main window loads.
    void bind();
    // "创建好".
    void addReplyHandlers();

    // UI thread. Each refusal is told in its own message and sends nothing.
    void createAlbum();
    // On the connection's worker, with field 2 of "创建好".
    void applyAlbumCreated(const std::string& albumId);
    void pickCoverFile();
    void pickAvatarFile();

private:
    PlayerCore& player_;
    ServerSession& session_;
    Account& account_;
};

}  // namespace vd::online
