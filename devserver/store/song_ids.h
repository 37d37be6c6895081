// Song ids are never given twice: purchases and counts name songs by id, so a
// reused id would hand an old song's buyers the new one.
#pragma once

#include "devserver/store/database.h"

namespace vd::devserver {

// The songs table's columns, after "CREATE TABLE name": one definition for the
// schema and the rebuild below.
inline constexpr const char* kSongsColumns = R"sql((
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    list INTEGER NOT NULL CHECK (list BETWEEN 0 AND 6),
    album_id INTEGER REFERENCES albums(id),
    title TEXT NOT NULL,
    duration TEXT NOT NULL,
    added_at TEXT NOT NULL,
    file TEXT NOT NULL,
    extension TEXT NOT NULL,
    price INTEGER NOT NULL CHECK (price >= 0),
    uploader_id INTEGER REFERENCES accounts(id)))sql";

// Rebuilds a songs table made without AUTOINCREMENT (older data folders),
// keeping every row and id, and drops the purchases and counts of songs that
// are gone; ids they named are not given again. True when nothing was to do
// or all of it was done; a failure changes nothing.
bool keepSongIdsUnique(Database& db);

}  // namespace vd::devserver
