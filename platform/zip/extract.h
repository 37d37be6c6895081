// Unpacking a zip package over a folder without ever leaving it half done: the
// entries go into a staging folder first, are checked there, and only a whole,
// checked package is moved into place; any failure keeps the old files.
#pragma once

#include <string>

namespace vd::zip {

enum class ExtractResult {
    Extracted,
    Unreadable,   // missing, not a zip, truncated or damaged
    Refused,      // an entry could leave the folder, is a link or a special file, the required file is missing,
                  // or the package passes the bounds on its entries and their sizes (settings "update.*")
    NotPlaced,    // the checked files could not be moved into place; the old ones were put back
    NotRestored,  // the checked files could not all be moved into place, nor every old one put back
};

struct ExtractOptions {
    // A regular file that must lie at the package's top level; it is made
    // executable. Empty: none is required.
    std::string requiredFile;
};

// Extracts `archive` into `folder` (which must exist); entries replace files of
// the same names, folders are merged. Entry names are UTF-8 when flagged so,
// otherwise GBK. An unpack cut short is finished or dropped by
// recoverInterruptedUnpacks (unpack_work.h). For NotPlaced and NotRestored,
// `error` (when given) holds the errno of the step that failed.
ExtractResult extractZip(const std::string& archive, const std::string& folder, const ExtractOptions& options = {},
                         int* error = nullptr);

}  // namespace vd::zip
