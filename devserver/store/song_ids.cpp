#include "devserver/store/song_ids.h"

#include <string>

namespace vd::devserver {
namespace {

bool hasAutoincrement(Database& db) {
    Statement s(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'songs'");
    return s.next() && s.text(0).find("AUTOINCREMENT") != std::string::npos;
}

// The columns of the old table, in the same order as the new one.
constexpr const char* kRebuild = R"sql(
CREATE TABLE songs_rebuilt(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    list INTEGER NOT NULL CHECK (list BETWEEN 0 AND 6),
    album_id INTEGER REFERENCES albums(id),
    title TEXT NOT NULL,
    duration TEXT NOT NULL,
    added_at TEXT NOT NULL,
    file TEXT NOT NULL,
    extension TEXT NOT NULL,
    price INTEGER NOT NULL CHECK (price >= 0),
    uploader_id INTEGER REFERENCES accounts(id));
INSERT INTO songs_rebuilt(id, list, album_id, title, duration, added_at, file, extension, price, uploader_id)
    SELECT id, list, album_id, title, duration, added_at, file, extension, price, uploader_id FROM songs;
DROP TABLE songs;
ALTER TABLE songs_rebuilt RENAME TO songs;
DELETE FROM sqlite_sequence WHERE name = 'songs';
INSERT INTO sqlite_sequence(name, seq) SELECT 'songs', MAX(
    (SELECT IFNULL(MAX(id), 0) FROM songs),
    (SELECT IFNULL(MAX(song_id), 0) FROM purchases),
    (SELECT IFNULL(MAX(song_id), 0) FROM usage_counts));
DELETE FROM purchases WHERE song_id NOT IN (SELECT id FROM songs);
DELETE FROM usage_counts WHERE song_id NOT IN (SELECT id FROM songs);
)sql";

}  // namespace

bool keepSongIdsUnique(Database& db) {
    std::lock_guard guard(db.lock());
    if (hasAutoincrement(db)) return true;
    Transaction t(db);
    return t.began() && db.exec(kRebuild) && t.commit();
}

}  // namespace vd::devserver
