// Song ids are never given twice: purchases and counts name songs by id, so a
// reused id would hand an old song's buyers the new one.
#pragma once

#include "devserver/store/database.h"

namespace vd::devserver {

// Rebuilds a songs table made without AUTOINCREMENT (older data folders),
// keeping every row and id, and drops the purchases and counts of songs that
// are gone; ids they named are not given again. True when nothing was to do
// or all of it was done; a failure changes nothing.
bool keepSongIdsUnique(Database& db);

}  // namespace vd::devserver
