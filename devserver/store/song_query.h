// The one SELECT that song rows are read with, shared by the catalogue and the albums.
#pragma once

#include "devserver/store/database.h"
#include "devserver/store/rows.h"

#include <string>

namespace vd::devserver {

// Columns of a SongRow, usage counts joined in; append WHERE/ORDER to it.
std::string songSelect();
SongRow readSong(const Statement& s);

}  // namespace vd::devserver
