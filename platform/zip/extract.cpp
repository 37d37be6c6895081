#include "platform/zip/extract.h"

#include "common/paths.h"
#include "platform/zip/entry_path.h"
#include "platform/zip/staged_move.h"
#include "platform/zip/zip_archive.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace vd::zip {
namespace fs = std::filesystem;

namespace {

// A fresh, empty folder inside `folder` (so a rename from it never crosses filesystems).
std::string makeWorkFolder(const std::string& folder, const char* prefix) {
    std::string pattern = paths::join(folder, std::string(prefix) + "XXXXXX");
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

class WorkFolders {
public:
    explicit WorkFolders(const std::string& folder)
        : staging(makeWorkFolder(folder, ".unpack-")), aside(makeWorkFolder(folder, ".replaced-")) {}
    ~WorkFolders() {
        std::error_code ignored;
        if (!staging.empty()) fs::remove_all(staging, ignored);
        if (!aside.empty()) fs::remove_all(aside, ignored);
    }
    bool made() const { return !staging.empty() && !aside.empty(); }
    const std::string staging;
    const std::string aside;
};

ExtractResult unpack(ZipArchive& archive, const WorkFolders& work) {
    const std::string stagingName = paths::fileName(work.staging);
    const std::string asideName = paths::fileName(work.aside);
    for (const ZipEntry& entry : archive.entries()) {
        if (!entry.name || entry.link || entry.special) return ExtractResult::Refused;
        const std::optional<std::string> relative = safeEntryPath(*entry.name);
        if (!relative || (relative->empty() && !entry.directory)) return ExtractResult::Refused;
        if (relative->empty()) continue;  // "./": the folder itself
        const std::string top = relative->substr(0, relative->find('/'));
        if (top == stagingName || top == asideName) return ExtractResult::Refused;
        const fs::path target = fs::path(work.staging) / *relative;
        std::error_code ec;
        if (entry.directory) {
            fs::create_directories(target, ec);
            if (ec) return ExtractResult::Refused;  // a file of that name came first
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) return ExtractResult::Refused;
        // Owner read and write always; never group or world write, never set-id bits.
        if (!archive.extractEntry(entry, target.string(), (entry.permissions & 0755) | 0600)) {
            // A path taken already (a repeated name) is refused; otherwise the data was damaged.
            return fs::exists(fs::symlink_status(target, ec)) ? ExtractResult::Refused : ExtractResult::Unreadable;
        }
    }
    return ExtractResult::Extracted;
}

}  // namespace

ExtractResult extractZip(const std::string& archivePath, const std::string& folder, const ExtractOptions& options) {
    std::unique_ptr<ZipArchive> archive = ZipArchive::open(archivePath);
    if (!archive) return ExtractResult::Unreadable;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return ExtractResult::NotPlaced;
    WorkFolders work(folder);
    if (!work.made()) return ExtractResult::NotPlaced;

    if (ExtractResult unpacked = unpack(*archive, work); unpacked != ExtractResult::Extracted) return unpacked;
    if (!options.requiredFile.empty()) {
        const fs::path required = fs::path(work.staging) / options.requiredFile;
        if (!fs::is_regular_file(fs::symlink_status(required, ec))) return ExtractResult::Refused;
        ::chmod(required.c_str(), 0755);
    }
    return moveIntoPlace(work.staging, folder, work.aside) ? ExtractResult::Extracted : ExtractResult::NotPlaced;
}

}  // namespace vd::zip
