#include "downloads/storage_folder.h"

#include "common/gbk.h"
#include "downloads/data_files.h"
#include "downloads/size_texts.h"
#include "platform/process/drives.h"

#include <string_view>

namespace vd::downloads {
namespace {

bool holds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint.empty() || !path.starts_with(mountPoint)) return false;
    return mountPoint.back() == '/' || path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

// An absolute path without the characters that a file name may not carry on the
// systems the list's folders come from, and with a GBK form: the list file
// keeps the folder as GBK, and a folder saved empty would lose the task's file.
bool isGoodForm(const std::string& path) {
    if (path.empty() || path.front() != '/' || !gbk::fromUtf8(path)) return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F ||
            std::string_view("\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    return true;
}

}  // namespace

std::optional<std::string> diskSpaceText(const std::string& path, const std::vector<std::string>& mountPoints) {
    if (path.empty()) return "输入路径！";
    if (path.size() < 2) return kBadPath;
    std::optional<std::string> text;
    const std::string* best = nullptr;
    for (const std::string& point : mountPoints)
        if (holds(point, path) && (!best || point.size() > best->size())) best = &point;
    if (best) {
        auto space = process::diskSpace(*best);
        text = space ? "磁盘总空间：" + formatSize(static_cast<double>(space->total)) + std::string(8, ' ') +
                           "剩余空间：" + formatSize(static_cast<double>(space->free))
                     : kBadPath;
    } else if (!mountPoints.empty()) {
        text = kBadPath;
    }
    if (!isGoodForm(path)) text = kBadPath;
    return text;
}

std::optional<std::string> storageFolder(const std::string& text) {
    if (!isGoodForm(text)) return std::nullopt;
    return text.back() == '/' ? text : text + "/";
}

bool createFolders(const std::string& folder) {
    return !folder.empty() && folder.front() == '/' && ensureFolder(folder);
}

}  // namespace vd::downloads
