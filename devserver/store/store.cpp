/*
 * Opens the data folder: it creates three subfolders, then opens devserver.sqlite with every table
 * created if missing and the songs table upgraded through keepSongIdsUnique. Store holds the
 * folder path and the Database. Callers take db().lock() themselves, as needsContent does. nowText
 * gives the timestamp text the store writes.
 */
#include "devserver/store/store.h"

#include "common/hooks.h"
#include "devserver/store/song_ids.h"

#include <cstdio>

namespace vd::devserver {
namespace {

// Song and album rows keep the files they name by path relative to the data folder.
const std::string& schema() {
    // Every statement uses IF NOT EXISTS, so running the script again on a full database only
    // restores what is missing.
    static const std::string sql = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
    id INTEGER PRIMARY KEY,
    account TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    email TEXT NOT NULL,
    coins INTEGER NOT NULL CHECK (coins >= 0),
    online_hours REAL NOT NULL CHECK (online_hours >= 0),
    registered_at TEXT NOT NULL,
    last_login_at TEXT NOT NULL,
    avatar TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS albums(
    id INTEGER PRIMARY KEY,
    owner_id INTEGER NOT NULL REFERENCES accounts(id),
    name TEXT NOT NULL UNIQUE,
    intro TEXT NOT NULL,
    avatar TEXT NOT NULL,
    cover TEXT NOT NULL,
    rank INTEGER NOT NULL,
    created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS songs)sql" +
                                   std::string(kSongsColumns) + R"sql(;
CREATE INDEX IF NOT EXISTS songs_by_list ON songs(list, id);
CREATE INDEX IF NOT EXISTS songs_by_album ON songs(album_id, id);
CREATE TABLE IF NOT EXISTS purchases(
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    song_id INTEGER NOT NULL,
    bought_at TEXT NOT NULL,
    PRIMARY KEY(account_id, song_id));
CREATE TABLE IF NOT EXISTS usage_counts(
    action TEXT NOT NULL,
    song_id INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY(action, song_id));
CREATE TABLE IF NOT EXISTS notices(
    id INTEGER PRIMARY KEY,
    title TEXT NOT NULL,
    content TEXT NOT NULL,
    sent_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS heartbeats(
    peer TEXT PRIMARY KEY,
    count INTEGER NOT NULL,
    last_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS online_reports(
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    hours_added REAL NOT NULL,
    reported_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS content_state(
    id INTEGER PRIMARY KEY CHECK (id = 1),
    generated_at TEXT NOT NULL);
)sql";
    return sql;
}

}  // namespace

std::unique_ptr<Store> Store::open(const std::filesystem::path& dataDir, std::string* error) {
    std::error_code failed;
    // The first folder that cannot be made stops the open, with its path and the system message in
    // error.
    for (const char* sub : {"media", "pictures", "uploads"}) {
        std::filesystem::create_directories(dataDir / sub, failed);
        if (failed) {
            if (error) *error = "cannot create " + (dataDir / sub).string() + ": " + failed.message();
            return nullptr;
        }
    }
    std::unique_ptr<Database> db = Database::open((dataDir / "devserver.sqlite").string(), error);
    if (!db) return nullptr;
    // A folder from before song ids were kept unique is brought up to date
    // first; the schema then puts back the indexes it dropped.
    if (!db->exec(schema().c_str()) || !keepSongIdsUnique(*db) || !db->exec(schema().c_str())) {
        if (error) *error = "cannot create the tables";
        return nullptr;
    }
    // The constructor is private, so open is the only way to get a Store.
    return std::unique_ptr<Store>(new Store(dataDir, std::move(db)));
}

bool Store::needsContent() {
    std::lock_guard guard(db_->lock());
    Statement s(*db_, "SELECT COUNT(*) FROM content_state");
    // content_state allows only id 1, so it holds at most one row. A query that yields no row also
    // counts as needing content.
    return !s.next() || s.integer(0) == 0;
}

std::string nowText() {
    DateTime t = hooks::localNow();
    char text[32];
    // The 19 characters a four-digit year gives fit the 32-byte buffer; snprintf truncates
    // anything longer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace vd::devserver
