/*
 * Builds and splits slash-separated paths as text, without touching the disk.
 */
#include "common/paths.h"

#include "common/text.h"

namespace vd::paths {

std::string join(std::string_view folder, std::string_view name) {
    // When either side is empty, the other comes back unchanged, slashes included.
    if (folder.empty()) return std::string(name);
    if (name.empty()) return std::string(folder);
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    std::string joined(folder);
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

std::string fileName(std::string_view path) { return getTextAfterLast(path, "/"); }

std::string folder(std::string_view path) {
    std::size_t at = path.rfind('/');
    if (at == std::string_view::npos) return {};
    if (at == 0) return "/";
    return std::string(path.substr(0, at));
}

bool isNetworkPath(std::string_view path) {
    return startsWithIgnoringCase(path, "http://") || startsWithIgnoringCase(path, "https://");
}

}  // namespace vd::paths
