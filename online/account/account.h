// The account of the player: the login and registration panels with their
// checks and placeholders, the "登录" and "注册" requests and replies, the
// automatic login, and the saved login ("配置.ini" keeps the account and the
// flags; the password lives in the keyring).
#pragma once

#include "online/session/reply.h"

#include <atomic>
#include <string>

namespace vd {
class Player;
}

namespace vd::online {

class ServerSession;

class Account {
public:
    Account(Player& player, ServerSession& session);

    // The panels' handlers. UI thread, before the main window loads.
    void bind();
    // The handlers of "注册", "登录" and "初始化".
    void addReplyHandlers();

    void loadSavedLogin();
    void saveAutoLogin();
    void submitLogin();
    void sendLogin(const std::string& account, const std::string& password);
    void sendRegistration();
    // From a successful account reply, fields 3 to 9.
    void applyLoginSuccess(const TextReply& reply);
    void enableAccountInputs();
    int fillOwnAlbums(const std::string& account);
    void requestOwnAlbumTracks(long long albumId);
    void requestOwnSongs();

    int ownAlbumCount() const { return ownAlbumCount_.load(); }

private:
    void onRegistrationReply(const TextReply& reply);
    void onLoginReply(const TextReply& reply);
    void onInitialised();
    std::string settingsFile() const;

    Player& player_;
    ServerSession& session_;
    std::atomic<int> ownAlbumCount_{0};  // written by replies, read by the album panel
    // The password of the registration request under way: it becomes the
    // account's once the server confirms.
    std::string registeringPassword_;
};

}  // namespace vd::online
