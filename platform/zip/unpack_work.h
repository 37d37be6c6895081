// The two hidden folders an unpack works in, beside the files it replaces:
// ".unpack-<id>" holds the unpacked package, ".replaced-<id>" the files it
// replaces. The second one is made only once the first holds the whole,
// checked package, so a start after an interrupted unpack can tell what to do:
// a move that had begun is finished, anything before it is dropped.
#pragma once

#include <string>

namespace vd::zip {

class UnpackWork {
public:
    // Makes the staging folder inside `folder` (so a rename from it never crosses filesystems).
    explicit UnpackWork(const std::string& folder);
    // Removes both folders in the order that keeps an interruption recoverable.
    ~UnpackWork();
    UnpackWork(const UnpackWork&) = delete;
    UnpackWork& operator=(const UnpackWork&) = delete;

    bool made() const { return !staging_.empty(); }
    const std::string& staging() const { return staging_; }
    const std::string& aside() const { return aside_; }
    // The staging folder is whole and checked: the aside folder is made, and
    // from now on an interrupted unpack is finished at the next start.
    bool beginMove();
    // Every file is in place.
    void moved() { moved_ = true; }

private:
    std::string folder_;
    std::string staging_;
    std::string aside_;
    bool moved_ = false;
};

// Finishes or drops what unpacks into `folder` left when they were interrupted,
// then removes their folders: a package whose move had begun goes into place
// (when that fails, the replaced files go back), an unpack that had not got so
// far is dropped, and a replaced file whose new one is missing goes back.
void recoverInterruptedUnpacks(const std::string& folder);

}  // namespace vd::zip
