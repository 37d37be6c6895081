// Moving a finished staging folder's contents over a target folder as one step
// as far as the user can see: each replaced file keeps a second name aside until
// every file is in place, and goes back when one cannot be placed. A name that
// held a file holds the old one or the new one at every moment.
#pragma once

#include <string>

namespace vd::zip {

// Moves every file and folder below `staging` to the same relative place below
// `folder`. False, with `folder` as it was, when a file meets a folder, a
// folder meets a file or a link, or a link or a rename fails. `staging` and
// `aside` (a folder for the replaced files' second names; a name found there
// already is kept as the replaced file) must lie on the same filesystem as
// `folder`; both are left for the caller to remove.
bool moveIntoPlace(const std::string& staging, const std::string& folder, const std::string& aside);

}  // namespace vd::zip
