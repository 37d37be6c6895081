// Moving a finished staging folder's contents over a target folder as one step
// as far as the user can see: each replaced file keeps a second name aside until
// every file is in place, and goes back when one cannot be placed. A name that
// held a file holds the old one or the new one at every moment, whenever the
// process is killed.
#pragma once

#include <string>

namespace vd::zip {

enum class MoveResult {
    Moved,
    NotMoved,     // `folder` is as it was
    NotRestored,  // a replaced file could not go back: `folder` holds old files and new ones
};

// Moves every file and folder below `staging` to the same relative place below
// `folder`. NotMoved, with `folder` as it was, when a file meets a folder, a
// folder meets a file or a link, or keeping a file aside or a rename fails; then
// `error` (when given) holds the errno of the step that failed. `staging` and
// `aside` (a folder for the replaced files' second names; a name found there
// already is kept as the replaced file) must lie on the same filesystem as
// `folder`; both are left for the caller to remove.
//
// The second name is a hard link where the filesystem makes one, otherwise a
// copy, written under copyBeingWritten(aside) and synced before it is renamed to
// its name. Each new file is synced before it is renamed over its name, and the
// folders it went into after the last rename (where the filesystem syncs them).
MoveResult moveIntoPlace(const std::string& staging, const std::string& folder, const std::string& aside,
                         int* error = nullptr);

// Where a copy aside is written before it takes its name: a file inside `aside`
// named as `aside` itself, which no package may hold (extractZip refuses that
// name). Whatever stands there is never a replaced file.
std::string copyBeingWritten(const std::string& aside);

}  // namespace vd::zip
