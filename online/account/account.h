// The account of the player: the login and registration panels with their
// checks and placeholders, the "登录" and "注册" requests and replies, the
// automatic login, and the saved login ("配置.ini" keeps the account and the
// flags; the password lives in the keyring). The keyring may be slow to answer:
// its calls run one after another off the UI thread, and their results are
// posted back to it.
#pragma once

#include "common/guarded.h"
#include "common/serial_queue.h"
#include "online/session/reply.h"

#include <atomic>
#include <mutex>
#include <string>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class ServerSession;

class Account {
public:
    Account(PlayerCore& player, ServerSession& session);

    // The panels' handlers. UI thread, before the main window loads.
    void bind();
    // The handlers of "注册", "登录" and "初始化".
    void addReplyHandlers();

    // Reads the saved login; the keyring's part arrives later on the UI thread,
    // and an automatic login that the server asked for meanwhile waits for it.
    void loadSavedLogin();
    // The check box: ticked, the password goes to the keyring and the login is
    // saved once it is kept there; unticked, the keyring forgets it.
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
    // UI thread: the saved login as the keyring gave it.
    void applySavedLogin(const std::string& account, const std::string& password);
    void loginAutomatically();
    // UI thread: the keyring kept the password (or not).
    void autoLoginSaved(const std::string& account, bool kept);
    void forgetPassword(const std::string& account);
    std::string settingsFile() const;

    PlayerCore& player_;
    ServerSession& session_;
    std::atomic<int> ownAlbumCount_{0};  // written by replies, read by the album panel
    // The password of the registration request under way: it becomes the
    // account's once the server confirms. Written by the UI thread, read by the
    // connection's worker.
    Guarded<std::string> registeringPassword_;
    SerialQueue keyring_;
    // Between loadSavedLogin and the keyring's answer: "初始化" only marks itself.
    std::mutex savedLoginLock_;
    bool savedLoginReady_ = true;
    bool initialisedMeanwhile_ = false;
};

}  // namespace vd::online
