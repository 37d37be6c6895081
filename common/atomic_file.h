// Replacing a file's contents so that no reader ever sees it half written.
#pragma once

#include <string>
#include <string_view>

namespace vd {

// Writes bytes to a temporary file beside `file`, flushes it to disk and renames
// it over `file`. On any failure the old file is left as it was, the temporary
// file is removed, and the result is false.
bool replaceFileAtomically(const std::string& file, std::string_view bytes);

}  // namespace vd
