/*
 * Unpacks a zip over a folder in a fixed order. It opens the archive, checks the folder and the
 * declared sizes, and makes the UnpackWork folders. Each entry is written below staging and the
 * required file is checked there. Only then does beginMove run and moveIntoPlace move the files,
 * with work.moved() last. Any failure before the move returns early, with nothing placed in the
 * folder.
 */
#include "platform/zip/extract.h"

#include "common/paths.h"
#include "common/settings.h"
#include "platform/zip/entry_path.h"
#include "platform/zip/staged_move.h"
#include "platform/zip/unpack_steps.h"
#include "platform/zip/unpack_work.h"
#include "platform/zip/zip_archive.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace vd::zip {
namespace fs = std::filesystem;

namespace {

// Within the bounds the settings give: the entry count, each entry's size and the total, as
// the archive declares them (reading never writes more than an entry declares).
bool withinBounds(const ZipArchive& archive) {
    const auto entries = archive.entries().size();
    // A negative setting is clamped to 0, which admits no entries at all.
    if (entries > static_cast<std::uint64_t>(std::max(settings::integer("update.max_entries"), 0LL))) return false;
    const auto entryMax = static_cast<std::uint64_t>(std::max(settings::integer("update.entry_max_bytes"), 0LL));
    const auto totalMax = static_cast<std::uint64_t>(std::max(settings::integer("update.unpacked_max_bytes"), 0LL));
    std::uint64_t total = 0;
    for (const ZipEntry& entry : archive.entries()) {
        // Subtracting from totalMax cannot wrap, since total never passes it. For example, with
        // totalMax 100 and total 90, an entry of 20 exceeds the 10 left and is refused.
        if (entry.size > entryMax || entry.size > totalMax - total) return false;
        total += entry.size;
    }
    return true;
}

ExtractResult unpack(ZipArchive& archive, const UnpackWork& work) {
    const std::string stagingName = paths::fileName(work.staging());
    const std::string asideName = paths::fileName(work.aside());
    for (const ZipEntry& entry : archive.entries()) {
        // Entries without a decoded name, links and special files are refused before anything is
        // written.
        if (!entry.name || entry.link || entry.special) return ExtractResult::Refused;
        const std::optional<std::string> relative = safeEntryPath(*entry.name);
        if (!relative || (relative->empty() && !entry.directory)) return ExtractResult::Refused;
        if (relative->empty()) continue;  // "./": the folder itself
        const std::string top = relative->substr(0, relative->find('/'));
        // A top-level name equal to the staging or aside folder's name is refused, the rule
        // copyBeingWritten relies on.
        if (top == stagingName || top == asideName) return ExtractResult::Refused;
        const fs::path target = fs::path(work.staging()) / *relative;
        std::error_code ec;
        if (entry.directory) {
            fs::create_directories(target, ec);
            if (ec) return ExtractResult::Refused;  // a file of that name came first
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) return ExtractResult::Refused;
        beforeStep("unpack", target.string());
        // Owner read and write always; never group or world write, never set-id bits.
        if (!archive.extractEntry(entry, target.string(), (entry.permissions & 0755) | 0600)) {
            // A path taken already (a repeated name) is refused; otherwise the data was damaged.
            return fs::exists(fs::symlink_status(target, ec)) ? ExtractResult::Refused : ExtractResult::Unreadable;
        }
    }
    return ExtractResult::Extracted;
}

}  // namespace

ExtractResult extractZip(const std::string& archivePath, const std::string& folder, const ExtractOptions& options,
                         int* error) {
    // An errno of 0 becomes EIO, so a caller never reads success from a failure.
    auto notPlaced = [error](int why) {
        if (error) *error = why != 0 ? why : EIO;
        return ExtractResult::NotPlaced;
    };
    std::unique_ptr<ZipArchive> archive = ZipArchive::open(archivePath);
    if (!archive) return ExtractResult::Unreadable;
    std::error_code ec;
    // A missing path sets no error code, so it reports ENOTDIR.
    if (!fs::is_directory(folder, ec)) return notPlaced(ec ? ec.value() : ENOTDIR);
    // Bounds are checked before any folder is made or any byte written.
    if (!withinBounds(*archive)) return ExtractResult::Refused;
    UnpackWork work(folder);
    if (!work.made()) return notPlaced(errno);

    if (ExtractResult unpacked = unpack(*archive, work); unpacked != ExtractResult::Extracted) return unpacked;
    if (!options.requiredFile.empty()) {
        const fs::path required = fs::path(work.staging()) / options.requiredFile;
        if (!fs::is_regular_file(fs::symlink_status(required, ec))) return ExtractResult::Refused;
        ::chmod(required.c_str(), 0755);
    }
    if (!work.beginMove()) return notPlaced(errno);
    // moveIntoPlace fills `error` itself for NotMoved and NotRestored.
    switch (moveIntoPlace(work.staging(), folder, work.aside(), error)) {
    case MoveResult::Moved: break;
    case MoveResult::NotMoved: return ExtractResult::NotPlaced;
    case MoveResult::NotRestored: return ExtractResult::NotRestored;
    }
    // This is reached only after every file was placed.
    work.moved();
    return ExtractResult::Extracted;
}

}  // namespace vd::zip
