/*
 * Upgrades a songs table made without AUTOINCREMENT by rebuilding it in one transaction under the
 * database lock. The old form is detected by searching the table's stored CREATE text.
 */
#include "devserver/store/song_ids.h"

#include <string>

namespace vd::devserver {
namespace {

bool hasAutoincrement(Database& db) {
    Statement s(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'songs'");
    return s.next() && s.text(0).find("AUTOINCREMENT") != std::string::npos;
}

// The columns of the old table, in the same order as the new one.
std::string rebuildSql() {
    // The sequence is set to the highest id found in songs, purchases or usage_counts before
    // orphaned rows are deleted. For example, songs up to 7 and a purchase of song 9 make the next
    // new song 10.
    return std::string("\nCREATE TABLE songs_rebuilt") + kSongsColumns + R"sql(;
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
}

}  // namespace

bool keepSongIdsUnique(Database& db) {
    std::lock_guard guard(db.lock());
    // A table already made with AUTOINCREMENT needs nothing, so this runs on every open at little
    // cost.
    if (hasAutoincrement(db)) return true;
    Transaction t(db);
    return t.began() && db.exec(rebuildSql().c_str()) && t.commit();
}

}  // namespace vd::devserver
