#include "platform/zip/staged_move.h"

#include "platform/zip/unpack_steps.h"

#include <filesystem>
#include <vector>

namespace vd::zip {
namespace fs = std::filesystem;

namespace {

struct Placed {
    fs::path staged;
    fs::path target;
    fs::path old;  // a second name of the replaced file; empty when there was none
    bool moved = false;
};

// The file at `name` also named `aside`, so that it stays at its name until a
// rename replaces it. A move resumed after a kill finds the second name made
// already: it is the file that stood there first, and it is kept.
bool keepAside(const fs::path& name, const fs::path& aside) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(aside, ec))) return !fs::is_directory(fs::symlink_status(aside, ec));
    beforeStep("link aside", name.string());
    fs::create_hard_link(name, aside, ec);
    return !ec;
}

class Placement {
public:
    Placement(fs::path staging, fs::path folder, fs::path aside)
        : staging_(std::move(staging)), folder_(std::move(folder)), aside_(std::move(aside)) {}

    bool place(const fs::path& relative) {
        const fs::path from = staging_ / relative;
        const fs::path to = folder_ / relative;
        std::error_code ec;
        const fs::file_status source = fs::symlink_status(from, ec);
        const fs::file_status target = fs::symlink_status(to, ec);
        if (fs::is_directory(source)) {
            if (fs::exists(target)) return fs::is_directory(target);  // never through a link
            beforeStep("make folder", to.string());
            if (!fs::create_directory(to, ec) || ec) return false;
            created_.push_back(to);
            return true;
        }
        if (!fs::is_regular_file(source)) return false;
        Placed entry{from, to, {}, false};
        if (fs::exists(target)) {
            if (fs::is_directory(target)) return false;
            entry.old = aside_ / relative;
            fs::create_directories(entry.old.parent_path(), ec);
            if (!keepAside(to, entry.old)) return false;
        }
        placed_.push_back(entry);
        // One rename: the name holds the old file or the new one, never nothing.
        beforeStep("rename in", to.string());
        fs::rename(from, to, ec);
        if (ec) return false;
        placed_.back().moved = true;
        return true;
    }

    void undo() {
        std::error_code ignored;
        for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
            if (!it->moved) continue;  // the old file never left its name
            // The old file goes back over the new one in one rename; a new file alone goes back whence it came.
            if (!it->old.empty()) fs::rename(it->old, it->target, ignored);
            else fs::rename(it->target, it->staged, ignored);
        }
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) fs::remove(*it, ignored);
    }

private:
    fs::path staging_, folder_, aside_;
    std::vector<Placed> placed_;
    std::vector<fs::path> created_;
};

}  // namespace

bool moveIntoPlace(const std::string& staging, const std::string& folder, const std::string& aside) {
    // The whole list first: files are renamed out of the tree being walked.
    std::vector<fs::path> relatives;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(staging, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        relatives.push_back(it->path().lexically_relative(staging));
    if (ec) return false;

    Placement placement(staging, folder, aside);
    for (const fs::path& relative : relatives) {
        if (!placement.place(relative)) {
            placement.undo();
            return false;
        }
    }
    return true;
}

}  // namespace vd::zip
