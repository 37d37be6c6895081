// Native POSIX paths held as UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace vd::paths {

// folder + "/" + name, with exactly one "/" between them.
std::string join(std::string_view folder, std::string_view name);

// The part after the last "/"; the whole path when it has none.
std::string fileName(std::string_view path);

// The part before the last "/"; empty when the path has none ("/" for a file in the root).
std::string folder(std::string_view path);

// A song or file is a network one when its path starts with "http://" or "https://".
bool isNetworkPath(std::string_view path);

}  // namespace vd::paths
