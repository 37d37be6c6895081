/*
 * Runs the login and registration panels of the main window. It binds hint placeholders and
 * handlers, checks typed credentials, sends login and registration fields through the server
 * session, and applies the replies. The settings file keeps the account and the auto-login flag,
 * while the password lives in the keyring. Keyring work is posted to keyring_, and its answers
 * come back through ui::runOnUi. The initialisation reply and the keyring lookup can arrive in
 * either order, so savedLoginReady_ and initialisedMeanwhile_, kept under savedLoginLock_, make
 * the automatic login wait until both have happened.
 */
#include "online/account/account.h"

#include "common/hooks.h"
#include "common/ini.h"
#include "common/text.h"
#include "online/account/acceptable_text.h"
#include "online/account/placeholders.h"
#include "online/account/user_level.h"
#include "online/session/server_session.h"
#include "platform/secret/secret_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/loop.h"
#include "player/artwork.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <utility>

namespace vd::online {
namespace {

// Settings section holding the keys 帐号, 密码, 自动 and 目录; 密码 is only ever emptied here, never written
// with a password.
constexpr const char* kSection = "个人信息";
// typedText is given these same hints, so each one must match the hint bound to its box in bind(),
// or a box showing only its hint would read as typed text.
constexpr const char* kAccountHint = "请输入帐号";
constexpr const char* kPasswordHint = "请输入密码";
constexpr const char* kRegAccountHint = "请输入登录帐号";
constexpr const char* kRegPasswordHint = "请输入登录密码";
constexpr const char* kRegConfirmHint = "再次确认密码";
constexpr const char* kRegMailHint = "请输入邮箱";
// sleepMs blocks the calling thread for this long while the info centre window is shown.
constexpr std::uint32_t kShowCentreMs = 1000;

void tell(const std::string& text, const std::string& title = "温馨提示：") { ui::skinnedMessageBox(text, 0, title); }

}  // namespace

Account::Account(PlayerCore& player, ServerSession& session) : player_(player), session_(session) {}

std::string Account::settingsFile() const { return player_.settingsFile(); }

void Account::bind() {
    MainWindow& main = player_.windows().mainWindow;
    main.画板登录.setBackground(artwork::accountPanel(main.画板登录.width(), main.画板登录.height()));
    main.画板登录.clear();
    main.图片框注册.setBackground(artwork::accountPanel(main.图片框注册.width(), main.图片框注册.height()));
    bindPlaceholder(main.编辑框帐号, kAccountHint);
    bindPlaceholder(main.编辑框密码, kPasswordHint, true);
    bindPlaceholder(main.编辑框注册帐号, kRegAccountHint);
    bindPlaceholder(main.编辑框注册密码, kRegPasswordHint, true);
    bindPlaceholder(main.编辑框注册密码2, kRegConfirmHint, true);
    bindPlaceholder(main.编辑框注册邮箱, kRegMailHint);
    // Key code 13 in either login box submits, just as the login button does.
    auto enter = [this](int key) {
        if (key == 13) submitLogin();
    };
    main.编辑框帐号.onKey = enter;
    main.编辑框密码.onKey = enter;
    main.图形按钮登录.onClick = [this] { submitLogin(); };
    main.选择框自动登录.onClick = [this] { saveAutoLogin(); };
    main.透明注册.onClick = [&main] {
        main.图片框注册.setVisible(true);
        main.画板登录.setVisible(false);
    };
    main.超级按钮登录关闭.onClick = [&main] { main.画板登录.setVisible(false); };
    main.图形按钮注册.onClick = [this] { sendRegistration(); };
    main.超级按钮关闭.onClick = [&main] { main.图片框注册.setVisible(false); };
    main.标签登录.onClick = [&main] { main.画板登录.setVisible(true); };
    main.标签注册.onClick = [&main] { main.图片框注册.setVisible(true); };
}

// Replies are routed by their tag; the initialisation reply may have to wait for the keyring
// before logging in.
void Account::addReplyHandlers() {
    ReplyDispatch& d = session_.dispatch();
    d.onText("注册", [this](const TextReply& r) { onRegistrationReply(r); });
    d.onText("登录", [this](const TextReply& r) { onLoginReply(r); });
    d.onWholeText("初始化", [this](const TextReply&) { onInitialised(); });
}

// The password is kept in the keyring. One found in the settings file (where
// older versions kept it) is moved there, and leaves the file only once the
// keyring has kept it: without a keyring the file's login goes on working.
void Account::loadSavedLogin() {
    std::string file = settingsFile();
    std::string account = ini::readText(file, kSection, "帐号");
    std::string plain = ini::readText(file, kSection, "密码");
    std::string automatic = ini::readText(file, kSection, "自动");
    player_.state().currentUser.update([&](UserRecord& u) {
        if (automatic == "1") u.autoLogin = true;
        u.downloadFolder = ini::readText(file, kSection, "目录");
    });
    // The box is offered only where a password can be kept.
    keyring_.post([this] {
        if (secret::store().reachable()) return;
        ui::runOnUi([this] { player_.windows().mainWindow.选择框自动登录.setEnabled(false); });
    });
    // A password in the file is used at once; its move to the keyring is posted only when there is
    // an account to file it under.
    if (!plain.empty()) {
        if (!account.empty())
            keyring_.post([file, account, plain] {
                if (secret::store().save(account, plain)) ini::writeText(file, kSection, "密码", "");
            });
        applySavedLogin(account, plain);
        return;
    }
    if (account.empty()) {
        applySavedLogin(account, "");
        return;
    }
    {
        // Cleared before the lookup is posted, so an initialisation reply that comes first is
        // remembered rather than logging in without a password.
        std::lock_guard hold(savedLoginLock_);
        savedLoginReady_ = false;
    }
    keyring_.post([this, account] {
        // A missing password becomes empty, so applySavedLogin fills nothing but still marks the
        // saved login ready.
        std::string password = secret::store().password(account).value_or("");
        ui::runOnUi([this, account, password] { applySavedLogin(account, password); });
    });
}

void Account::applySavedLogin(const std::string& account, const std::string& password) {
    MainWindow& main = player_.windows().mainWindow;
    // The keyring answers late: what the user typed meanwhile is theirs, and
    // the saved login neither replaces it nor logs in behind it.
    const bool typedMeanwhile =
        !typedText(main.编辑框帐号, kAccountHint).empty() || !typedText(main.编辑框密码, kPasswordHint).empty();
    if (!account.empty() && !password.empty() && !typedMeanwhile) {
        player_.state().currentUser.update([&](UserRecord& u) {
            u.account = account;
            u.password = password;
        });
        showTyped(main.编辑框帐号, account);
        showTyped(main.编辑框密码, password, true);
    }
    bool initialised = false;
    {
        std::lock_guard hold(savedLoginLock_);
        savedLoginReady_ = true;
        // exchange clears the flag, so a deferred initialisation starts at most one automatic
        // login.
        initialised = std::exchange(initialisedMeanwhile_, false);
    }
    if (initialised && !typedMeanwhile) loginAutomatically();
}

void Account::saveAutoLogin() {
    MainWindow& main = player_.windows().mainWindow;
    std::string account = typedText(main.编辑框帐号, kAccountHint);
    std::string password = typedText(main.编辑框密码, kPasswordHint);
    // Unticking forgets the password under both the typed and the saved account; when the two are
    // the same name, the forget is posted twice.
    if (!main.选择框自动登录.checked()) {
        std::string saved = ini::readText(settingsFile(), kSection, "帐号");
        for (const std::string& name : {account, saved})
            if (!name.empty()) forgetPassword(name);
        return;
    }
    // Hints are no credentials.
    if (account.empty() || password.empty()) return;
    // The save runs on the keyring task, and its result is handled on the UI thread.
    keyring_.post([this, account, password] {
        bool kept = secret::store().save(account, password);
        ui::runOnUi([this, account, kept] { autoLoginSaved(account, kept); });
    });
}

// Unticked meanwhile: the forget queued behind the save has the last word.
void Account::autoLoginSaved(const std::string& account, bool kept) {
    ui::CheckBox& box = player_.windows().mainWindow.选择框自动登录;
    if (!box.checked()) return;
    if (!kept) {
        box.setChecked(false);
        tell("密码无法保存到系统钥匙环，不能自动登录。");
        return;
    }
    std::string file = settingsFile();
    ini::writeText(file, kSection, "帐号", account);
    // The password entry is emptied so that only the keyring holds it.
    ini::writeText(file, kSection, "密码", "");
    ini::writeText(file, kSection, "自动", "1");
}

void Account::forgetPassword(const std::string& account) {
    keyring_.post([account] { secret::store().forget(account); });
}

void Account::submitLogin() {
    MainWindow& main = player_.windows().mainWindow;
    std::string account = typedText(main.编辑框帐号, kAccountHint);
    std::string password = typedText(main.编辑框密码, kPasswordHint);
    // Example: three Chinese characters make 6 GBK bytes, so they pass hasAccountLength, and so do
    // 6 to 16 ASCII characters.
    if (!isAcceptableText(account) || !isAcceptableText(password)) {
        tell("请输入正确的用户名或密码！");
        return;
    }
    if (!hasAccountLength(account)) {
        tell("帐号请输入：3~6个中文、数字 或 6~12个英文、数字！");
        return;
    }
    if (!hasAccountLength(password)) {
        tell("密码请输入：6~12个英文、数字！");
        return;
    }
    player_.state().currentUser.update([&](UserRecord& u) {
        u.account = account;
        u.password = password;
    });
    // Both boxes stay disabled until a reply handler or a failed send calls enableAccountInputs.
    main.编辑框帐号.setEnabled(false);
    main.编辑框密码.setEnabled(false);
    sendLogin(account, password);
}

void Account::sendLogin(const std::string& account, const std::string& password) {
    // A nonzero result counts as sent, and the boxes are then left for the reply to enable.
    if (session_.sendFields({"登录", account, password}) != 0) return;
    tell("登录失败，请检查网络链接是否正常！");
    // No reply will come to enable them again.
    enableAccountInputs();
}

void Account::sendRegistration() {
    MainWindow& main = player_.windows().mainWindow;
    std::string account = typedText(main.编辑框注册帐号, kRegAccountHint);
    std::string password = typedText(main.编辑框注册密码, kRegPasswordHint);
    std::string confirmation = typedText(main.编辑框注册密码2, kRegConfirmHint);
    std::string mail = typedText(main.编辑框注册邮箱, kRegMailHint);
    // Order of checks: account, password, mail characters, confirmation, then mail shape; the
    // first failure shows its message and stops.
    if (!isAcceptableText(account)) return tell("帐号请不要输入特殊字符");
    if (!hasAccountLength(account)) return tell("帐号请输入：3~8个中文、数字 或 6~16个英文、数字！");
    if (!isAcceptableText(password)) return tell("密码请不要输入特殊字符");
    if (!hasAccountLength(password)) return tell("密码请输入：6~16个英文、数字！");
    if (!isAcceptableText(mail)) return tell("邮箱请不要输入特殊字符");
    if (password != confirmation) return tell("密码 与 确认密码 不一致");
    // Only an '@' and a '.' anywhere are required, so "a.b@c" passes.
    if (mail.find('@') == std::string::npos || mail.find('.') == std::string::npos) return tell("邮箱格式不正确");
    // Kept so that a successful reply, which is applied through applyLoginSuccess, can log in with
    // this password.
    registeringPassword_.set(password);
    session_.sendFields({"注册", account, password, mail});
}

void Account::onRegistrationReply(const TextReply& reply) {
    if (reply.field(2) == "成功") {
        tell("注册成功，感谢你对REzoz的支持！", "登录情况：");
        // The account just made is logged in with the password it was made with.
        if (reply.count() >= 9) {
            std::string password = registeringPassword_.get();
            player_.state().currentUser.update([&](UserRecord& u) { u.password = password; });
            applyLoginSuccess(reply);
        }
    } else {
        tell("注册失败，用户名可能重复了，请重新输入，感谢支持！", "注册情况：");
    }
    enableAccountInputs();
}

void Account::onLoginReply(const TextReply& reply) {
    if (reply.field(2) == "成功") {
        if (reply.count() >= 9) applyLoginSuccess(reply);
    } else {
        // A refused login clears the auto flag, so the next start does not retry it.
        ini::writeText(settingsFile(), kSection, "自动", "");
        // A refused password is no password to keep.
        forgetPassword(player_.state().currentUser.get().account);
        tell("登录失败，请检查用户名或密码是否输入正确！", "登录情况：");
    }
    enableAccountInputs();
}

void Account::onInitialised() {
    {
        std::lock_guard hold(savedLoginLock_);
        // The keyring has not answered yet; applySavedLogin will call loginAutomatically once it
        // does.
        if (!savedLoginReady_) {
            initialisedMeanwhile_ = true;
            return;
        }
    }
    loginAutomatically();
}

void Account::loginAutomatically() {
    UserRecord user = player_.state().currentUser.get();
    // All three are needed, so a saved account without a keyring password never sends a login.
    if (user.autoLogin && !user.account.empty() && !user.password.empty()) sendLogin(user.account, user.password);
}

void Account::applyLoginSuccess(const TextReply& reply) {
    // Fields 3 to 8 are the user id, account, coins, online hours, last login and registration
    // time; field 9 is the list of bought songs.
    const std::string& userId = reply.field(3);
    const std::string& account = reply.field(4);
    const std::string& coins = reply.field(5);
    const std::string& hours = reply.field(6);
    const std::string& lastLogin = reply.field(7);
    const std::string& registered = reply.field(8);
    SharedState& state = player_.state();
    MainWindow& main = player_.windows().mainWindow;
    InfoCenterWindow& info = player_.windows().infoCenterWindow;

    state.loggedIn = true;
    state.currentUser.update([&](UserRecord& u) {
        u.userId = userId;
        u.account = account;
        u.coins = coins;
        u.registrationTime = registered;
        u.onlineHours = hours;
    });
    main.标签注册.setVisible(false);
    main.标签登录.setVisible(false);
    main.图片框头像.setPicture(artwork::avatar(true));
    info.透明成功帐号.setText("欢迎您：" + account);
    info.透明成功金钱.setText(coins);
    info.透明成功上次时间.setText(lastLogin);
    info.透明成功注册时间.setText(registered);
    main.图片框注册.setVisible(false);
    main.画板登录.setVisible(false);

    UserLevel level = userLevel(hours);
    info.透明成功等级.setText(level.title);
    info.画板全头像.setBackground(artwork::levelBadge(level.level), ui::BoardBackground::Once);
    info.画板全头像.clear();  // a background shows only once the board is cleared to it
    info.画板全头像.setTip(level.balloon);
    main.标签注册信息.setText(accountLine(account, coins, hours));

    // Selecting the first album and requesting its tracks happens only when the chart lists at
    // least one album of this account.
    ownAlbumCount_ = fillOwnAlbums(account);
    if (ownAlbumCount_ > 0) {
        info.组合框专辑.setSelection(0);
        std::vector<ui::ComboItem> items = info.组合框专辑.items();
        if (!items.empty()) requestOwnAlbumTracks(items.front().data);
        requestOwnSongs();
    }
    // The limit label is shown from three albums up and is never hidden here.
    if (ownAlbumCount_ >= 3) info.标签限制.setVisible(true);
    info.透明成功专辑.setText(std::to_string(ownAlbumCount_.load()));

    info.show();
    hooks::sleepMs(kShowCentreMs);
    info.hide();

    std::vector<std::string> bought;
    // An empty field leaves the list empty rather than splitting it.
    if (!reply.field(9).empty()) bought = splitText(reply.field(9), ",");
    state.currentUser.update([&](UserRecord& u) { u.boughtSongIds = std::move(bought); });
}

void Account::enableAccountInputs() {
    MainWindow& main = player_.windows().mainWindow;
    for (ui::EditBox* edit : {&main.编辑框帐号, &main.编辑框密码, &main.编辑框注册帐号, &main.编辑框注册密码,
                              &main.编辑框注册密码2, &main.编辑框注册邮箱})
        edit->setEnabled(true);
}

// The combo box starts empty, so a second login does not list the albums twice.
int Account::fillOwnAlbums(const std::string& account) {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    info.超级列表框上传.clearRows();
    info.超级列表框音乐管理.clearRows();
    info.组合框专辑.clear();
    int count = 0;
    player_.state().albumChart.read([&](const std::vector<AlbumRecord>& chart) {
        for (const AlbumRecord& album : chart) {
            // Albums are matched by owner name, and each album's key is parsed into the item data
            // later given to requestOwnAlbumTracks.
            if (album.owner != account) continue;
            ++count;
            info.组合框专辑.addItem(album.name, parseInteger(album.key));
        }
    });
    return count;
}

// Asks the server for the tracks of one album, by its numeric id.
void Account::requestOwnAlbumTracks(long long albumId) { session_.sendFields({"某专辑列表", std::to_string(albumId)}); }

// Asks for the own songs of the account held in currentUser, which applyLoginSuccess has just set.
void Account::requestOwnSongs() { session_.sendFields({"用户专辑", player_.state().currentUser.get().account}); }

}  // namespace vd::online
