/*
 * Reads and writes the accounts and purchases tables through the store's single database
 * connection. Each public function holds the database lock for its whole run, so findLocked must
 * only be called with the lock already held. All account reads share one column list and readRow,
 * which must stay in the same order. buySong and addOnlineHours group their writes in a
 * Transaction, so a failure leaves balances and records unchanged.
 */
#include "devserver/store/accounts.h"

namespace vd::devserver::accounts {
namespace {

constexpr const char* kColumns =
    "SELECT id, account, password_hash, email, coins, online_hours, registered_at, last_login_at, avatar "
    "FROM accounts ";

// read fills the fields in column order, so this list must match kColumns one for one.
AccountRow readRow(const Statement& s) {
    AccountRow r;
    s.read(r.id, r.account, r.passwordHash, r.email, r.coins, r.onlineHours, r.registeredAt, r.lastLoginAt, r.avatar);
    return r;
}

// The caller must already hold the database lock; std::mutex is not recursive, so locking again
// here would deadlock.
std::optional<AccountRow> findLocked(Store& store, long long id) {
    Statement s(store.db(), std::string(kColumns) + "WHERE id = ?");
    s.bind(1, id);
    if (!s.next()) return std::nullopt;
    return readRow(s);
}

}  // namespace

std::optional<long long> create(Store& store, const NewAccount& a) {
    std::lock_guard guard(store.db().lock());
    const std::string now = nowText();
    // last_login_at starts empty and is stamped by the first login.
    Statement s(store.db(),
                "INSERT INTO accounts(account, password_hash, email, coins, online_hours, registered_at, "
                "last_login_at, avatar) VALUES(?, ?, ?, ?, ?, ?, '', ?)");
    s.bind(1, a.account).bind(2, a.passwordHash).bind(3, a.email).bind(4, a.coins).bind(5, a.onlineHours);
    s.bind(6, now).bind(7, a.avatar);
    if (!s.run()) return std::nullopt;
    // lastInsertId is read while the lock is still held, so no other thread's insert can come in
    // between.
    return store.db().lastInsertId();
}

std::optional<AccountRow> find(Store& store, std::string_view account) {
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), std::string(kColumns) + "WHERE account = ?");
    s.bind(1, account);
    if (!s.next()) return std::nullopt;
    return readRow(s);
}

std::optional<AccountRow> findById(Store& store, long long id) {
    std::lock_guard guard(store.db().lock());
    return findLocked(store, id);
}

std::optional<AccountRow> recordLogin(Store& store, long long id) {
    std::lock_guard guard(store.db().lock());
    std::optional<AccountRow> before = findLocked(store, id);
    if (!before) return std::nullopt;
    Statement s(store.db(), "UPDATE accounts SET last_login_at = ? WHERE id = ?");
    s.bind(1, nowText()).bind(2, id);
    // If the stamp fails, the login gets no row at all.
    if (!s.run()) return std::nullopt;
    return before;
}

std::vector<long long> boughtSongs(Store& store, long long accountId) {
    std::lock_guard guard(store.db().lock());
    // Ordered by purchase time, with the song id breaking ties between purchases stamped with the
    // same time.
    Statement s(store.db(), "SELECT song_id FROM purchases WHERE account_id = ? ORDER BY bought_at, song_id");
    s.bind(1, accountId);
    std::vector<long long> out;
    while (s.next()) out.push_back(s.integer(0));
    return out;
}

PurchaseResult buySong(Store& store, long long accountId, long long songId) {
    std::lock_guard guard(store.db().lock());
    // BEGIN IMMEDIATE takes the write lock before the balance is read, so no other writer can
    // change coins between the check and the deduction.
    Transaction t(store.db());
    if (!t.began()) return {};
    std::optional<AccountRow> account = findLocked(store, accountId);
    // Every return from here on rolls back through t's destructor; the empty result reports Failed
    // with 0 coins.
    if (!account) return {};
    // This is the result for a failed write: the outcome is Failed and the balance is the one read
    // above.
    PurchaseResult result{Purchase::Failed, account->coins};

    Statement song(store.db(), "SELECT price FROM songs WHERE id = ?");
    song.bind(1, songId);
    if (!song.next()) return {Purchase::NoSuchSong, account->coins};
    const long long price = song.integer(0);

    Statement owned(store.db(), "SELECT 1 FROM purchases WHERE account_id = ? AND song_id = ?");
    owned.bind(1, accountId).bind(2, songId);
    // A song the account already owns is refused before the balance is checked, so buying it twice
    // costs nothing.
    if (owned.next()) return {Purchase::AlreadyOwned, account->coins};
    // For example, 5 coins and a price of 2 pass and leave 3; a price of 6 gives TooFewCoins with
    // the balance still 5.
    if (account->coins < price) return {Purchase::TooFewCoins, account->coins};

    Statement pay(store.db(), "UPDATE accounts SET coins = coins - ? WHERE id = ?");
    pay.bind(1, price).bind(2, accountId);
    Statement record(store.db(), "INSERT INTO purchases(account_id, song_id, bought_at) VALUES(?, ?, ?)");
    record.bind(1, accountId).bind(2, songId).bind(3, nowText());
    // If either write or the commit fails, the destructor rolls back and the reported balance is
    // unchanged.
    if (!pay.run() || !record.run() || !t.commit()) return result;
    return {Purchase::Bought, account->coins - price};
}

bool addOnlineHours(Store& store, long long accountId, double hours) {
    std::lock_guard guard(store.db().lock());
    Transaction t(store.db());
    Statement add(store.db(), "UPDATE accounts SET online_hours = online_hours + ? WHERE id = ?");
    add.bind(1, hours).bind(2, accountId);
    Statement record(store.db(), "INSERT INTO online_reports(account_id, hours_added, reported_at) VALUES(?, ?, ?)");
    record.bind(1, accountId).bind(2, hours).bind(3, nowText());
    // Requiring changes() == 1 makes an unknown account id fail instead of recording hours for no
    // account. The && chain stops at the first failure, and the transaction's destructor undoes
    // anything already written.
    return t.began() && add.run() && store.db().changes() == 1 && record.run() && t.commit();
}

}  // namespace vd::devserver::accounts
