// Moving a finished staging folder's contents over a target folder as one step
// as far as the user can see: each replaced file is kept aside until every file
// is in place, and put back when one cannot be placed.
#pragma once

#include <string>

namespace vd::zip {

// Moves every file and folder below `staging` to the same relative place below
// `folder`. False, with `folder` as it was, when a file meets a folder, a
// folder meets a file or a link, or a rename fails. `staging` and `aside`
// (an empty folder for the replaced files) must lie on the same filesystem as
// `folder`; both are left for the caller to remove.
bool moveIntoPlace(const std::string& staging, const std::string& folder, const std::string& aside);

}  // namespace vd::zip
