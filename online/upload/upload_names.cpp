/*
 * Derives the names an upload travels under from its path and the local clock. The extension and
 * base name split the file name at its first dot. ServerFileNames::next builds a timestamp name
 * and remembers each name it has given in a set, sleeping 100 ms and retrying until the clock
 * yields one not yet given.
 */
#include "online/upload/upload_names.h"

#include "common/hooks.h"
#include "common/paths.h"

namespace vd::online {
namespace {
constexpr std::uint32_t kNameWaitMs = 100;
}

std::string uploadExtension(const std::string& path) {
    std::string name = paths::fileName(path);
    // The first dot, so "a.b.mp3" gives ".b.mp3" and a leading-dot name like ".mp3" gives the
    // whole name.
    std::size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string uploadBaseName(const std::string& path) {
    std::string name = paths::fileName(path);
    std::string extension = uploadExtension(path);
    if (extension.empty()) return name;
    // Searching again from `at` after each erase also catches an occurrence that the removal
    // brings together at that spot.
    for (std::size_t at = name.find(extension); at != std::string::npos; at = name.find(extension, at))
        name.erase(at, extension.size());
    return name;
}

std::string timeStampName(const DateTime& at, const std::string& extension) {
    std::string name;
    // Without padding, different times can give one text (month 1 day 11 and month 11 day 1 both
    // add "111"); next treats that as a name already given.
    for (int part : {at.year, at.month, at.day, at.hour, at.minute, at.second}) name += std::to_string(part);
    return name + extension;
}

std::string ServerFileNames::next(const std::string& extension) {
    for (;;) {
        std::string name = timeStampName(hooks::localNow(), extension);
        // insert's second member is false when the name was given earlier in this run.
        if (given_.insert(name).second) return name;
        hooks::sleepMs(kNameWaitMs);
    }
}

}  // namespace vd::online
