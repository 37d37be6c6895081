// The file name that a URL gives a download into a folder.
#pragma once

#include <string>

namespace vd::http {

// The last segment of the URL's path, without query and fragment, percent-
// decoded; empty when that is no plain file name (empty, "." or "..", or it
// holds a "/", a NUL or another control byte).
std::string fileNameFromUrlPath(const std::string& url);

}  // namespace vd::http
