// A numbered set of pictures (from 1) that list controls draw their icons from.
#pragma once

#include "platform/ui/types.h"

#include <mutex>
#include <vector>

namespace vd::ui {

class ImageGroup {
public:
    // Returns the new picture's number.
    int add(Picture picture) {
        std::lock_guard guard(lock_);
        pictures_.push_back(std::move(picture));
        return static_cast<int>(pictures_.size());
    }
    void clear() {
        std::lock_guard guard(lock_);
        pictures_.clear();
    }
    int count() const {
        std::lock_guard guard(lock_);
        return static_cast<int>(pictures_.size());
    }
    // An empty picture for a number outside 1..count.
    Picture at(int number) const {
        std::lock_guard guard(lock_);
        if (number < 1 || number > static_cast<int>(pictures_.size())) return Picture();
        return pictures_[number - 1];
    }

private:
    mutable std::mutex lock_;
    std::vector<Picture> pictures_;
};

}  // namespace vd::ui
