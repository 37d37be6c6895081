#include "platform/zip/unpack_work.h"

#include "common/paths.h"
#include "platform/zip/staged_move.h"
#include "platform/zip/unpack_steps.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace vd::zip {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStaging = ".unpack-";
constexpr std::string_view kAside = ".replaced-";

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

void removeTree(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Every file kept in `aside` goes back to its place below `folder`: over the
// new one when `overNew`, otherwise only where none is. A copy still being
// written is no kept file.
void putBack(const fs::path& aside, const fs::path& folder, bool overNew) {
    const fs::path copy = fs::path(copyBeingWritten(aside.string())).lexically_relative(aside);
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(aside, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec) && it->path().lexically_relative(aside) != copy)
            files.push_back(it->path().lexically_relative(aside));
    for (const fs::path& relative : files) {
        const fs::path target = folder / relative;
        std::error_code ignored;
        const fs::file_status status = fs::symlink_status(target, ignored);
        if (fs::exists(status) && (!overNew || fs::is_directory(status))) continue;
        fs::create_directories(target.parent_path(), ignored);
        fs::rename(aside / relative, target, ignored);
    }
}

}  // namespace

UnpackWork::UnpackWork(const std::string& folder) : folder_(folder) {
    std::string pattern = paths::join(folder, std::string(kStaging) + "XXXXXX");
    beforeStep("make staging", pattern);
    if (::mkdtemp(pattern.data())) {
        staging_ = pattern;
        aside_ = paths::join(folder, std::string(kAside) + paths::fileName(pattern).substr(kStaging.size()));
    }
}

bool UnpackWork::beginMove() {
    if (!made()) return false;
    beforeStep("make aside", aside_);
    return ::mkdir(aside_.c_str(), 0700) == 0;
}

UnpackWork::~UnpackWork() {
    if (!made()) return;
    if (moved_) {
        // The aside folder goes last: while it stands, the move counts as begun.
        beforeStep("remove staging", staging_);
        removeTree(staging_);
        beforeStep("remove aside", aside_);
        removeTree(aside_);
    } else {
        // A failed move has put the old files back; whatever it could not goes back now, before
        // the aside folder, and with it the claim that the package should go in, is gone.
        if (isFolder(aside_)) putBack(aside_, folder_, false);
        removeTree(aside_);
        removeTree(staging_);
    }
}

void recoverInterruptedUnpacks(const std::string& folder) {
    std::vector<std::string> ids;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (std::string_view prefix : {kStaging, kAside})
            if (name.starts_with(prefix) && name.size() > prefix.size() && isFolder(it->path()))
                ids.push_back(name.substr(prefix.size()));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    const fs::path target(folder);
    for (const std::string& id : ids) {
        const fs::path staging = target / (std::string(kStaging) + id);
        const fs::path aside = target / (std::string(kAside) + id);
        if (isFolder(aside)) {
            // A whole, checked package was being moved in (or had been): finish it, or
            // put every replaced file back when it will not go in.
            if (isFolder(staging) && moveIntoPlace(staging.string(), folder, aside.string()) != MoveResult::Moved)
                putBack(aside, target, true);
            putBack(aside, target, false);
            removeTree(staging);
            removeTree(aside);
        } else {
            removeTree(staging);  // unpacking had not finished: the old files were never touched
        }
    }
}

}  // namespace vd::zip
