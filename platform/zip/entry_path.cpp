/*
 * Turns a zip entry name into a relative path. One pass over the characters rejects control
 * characters and turns backslashes into slashes. A second pass over the slash-separated parts
 * drops empty and "." parts and rejects "..", so the path cannot leave the target folder.
 */
#include "platform/zip/entry_path.h"

#include <vector>

namespace vd::zip {

std::optional<std::string> safeEntryPath(std::string_view name) {
    std::string path(name);
    for (char& c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        // Names are UTF-8 by now, so this is a real backslash, never half of a character.
        if (c == '\\') c = '/';
    }
    // This runs after backslashes become slashes, so "\x" is refused as absolute too.
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        parts.push_back(part);
    }
    // For example, "./." leaves no parts and yields the empty path.
    if (parts.empty()) return std::string();
    const std::string_view first = parts.front();
    // A first part such as "C:" is refused: "C:foo" splits into "C:" and "foo".
    if (first.size() == 2 && first[1] == ':' &&
        ((first[0] >= 'A' && first[0] <= 'Z') || (first[0] >= 'a' && first[0] <= 'z')))
        return std::nullopt;
    std::string joined;
    for (std::string_view part : parts) {
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    return joined;
}

}  // namespace vd::zip
