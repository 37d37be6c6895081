// "登录", "注册" and "买歌".
#include "devserver/protocol/account_rules.h"
#include "devserver/protocol/password_check.h"
#include "devserver/protocol/reply_lines.h"
#include "devserver/protocol/requests.h"
#include "devserver/store/accounts.h"
#include "devserver/store/password_hash.h"

namespace vd::devserver::requests {
namespace {

// Coins a newly registered account starts with.
constexpr long long kNewAccountCoins = 50;
// The picture file name every new account starts with.
constexpr const char* kDefaultAvatar = "avatar-default.png";

// Logs the account in on this connection and answers with its AccountReply.
void answerLogin(const ServerContext& c, Session& s, const char* word, long long accountId, Replies& out) {
    // The session's login hours and the reply's last-login time come from the returned row. With
    // no row, the login fails and the session is left unchanged.
    std::optional<AccountRow> before = accounts::recordLogin(c.store, accountId);
    if (!before) {
        out.text(std::string(word) + "|失败");
        return;
    }
    // The session is bound only after the store accepted the login, so a failed login never
    // attaches an account to the connection.
    s.accountId = accountId;
    s.hoursAtLogin = before->onlineHours;
    s.loggedInAt = std::chrono::steady_clock::now();
    // Restarts the online-time bookkeeping for this login.
    s.onlineTimeReported = false;
    // An account logged in for the first time has an empty lastLoginAt, so its registration time
    // is shown instead.
    const std::string& lastLogin = before->lastLoginAt.empty() ? before->registeredAt : before->lastLoginAt;
    out.text(accountReply(word, *before, lastLogin, accounts::boughtSongs(c.store, accountId)));
}

}  // namespace

void login(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<std::string> account = textOf(a[0]);
    std::optional<AccountRow> row = checkPassword(c, s, account, textOf(a[1]));
    if (!row) {
        c.note("login refused" + (account ? " for " + *account : std::string()));
        // Refused checks are bounded per account and per address, not per
        // connection: the connection stays, so its heartbeats and later requests go on.
        out.text("登录|失败");
        return;
    }
    c.note("login " + row->account);
    answerLogin(c, s, "登录", row->id, out);
}

void registration(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<std::string> account = textOf(a[0]);
    std::optional<std::string> password = textOf(a[1]);
    std::optional<std::string> email = textOf(a[2]);
    std::optional<long long> id;
    if (account && password && email && isValidAccountName(*account) && isValidPassword(*password) &&
        isValidEmail(*email)) {
        std::string hash = hashPassword(*password);
        // An empty hash means hashing failed; no account is created and the reply is failure.
        if (!hash.empty())
            id = accounts::create(c.store, {*account, std::move(hash), *email, kNewAccountCoins, 0, kDefaultAvatar});
    }
    // Invalid text, a failed hash and a refusal from create all get the same reply.
    if (!id) {
        c.note("registration refused" + (account ? " for " + *account : std::string()));
        out.text("注册|失败");
        return;
    }
    c.note("registered " + *account);
    // A new registration logs the connection in at once.
    answerLogin(c, s, "注册", *id, out);
}

void buySong(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<long long> userId = numberOf(a[0]);
    std::optional<long long> songId = numberOf(a[1]);
    // Only for the account logged in on this connection.
    if (!userId || !songId || s.accountId == 0 || *userId != s.accountId) {
        out.text("买歌|失败");
        return;
    }
    accounts::PurchaseResult r = accounts::buySong(c.store, *userId, *songId);
    // Buying a song already owned also answers success, with the coin count from the result.
    if (r.outcome != accounts::Purchase::Bought && r.outcome != accounts::Purchase::AlreadyOwned) {
        c.note("purchase of song " + std::to_string(*songId) + " refused");
        out.text("买歌|失败");
        return;
    }
    c.note("song " + std::to_string(*songId) + " bought by " + std::to_string(*userId));
    out.text("买歌|成功|" + std::to_string(r.coins) + "|" + std::to_string(*songId));
}

}  // namespace vd::devserver::requests
