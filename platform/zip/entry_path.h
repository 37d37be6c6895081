// Where a zip entry may go: a relative path that stays inside the folder it is
// unpacked into.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vd::zip {

// The entry's name as a relative path below the target folder: "\" read as "/",
// "." and empty parts dropped; the empty path when only such parts are left
// (the folder itself, as in "./"). Nothing when the name could leave the
// folder: an absolute name, a drive ("C:"), a ".." part, a control character,
// or an empty name.
std::optional<std::string> safeEntryPath(std::string_view name);

}  // namespace vd::zip
