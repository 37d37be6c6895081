// Names objects by 32-bit ids counted from 1 and never reused, so a stale or
// zero id finds nothing instead of somebody else's object.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace vd::net::platform {

template <typename T>
class HandleTable {
public:
    // 0 when the ids are used up.
    std::uint32_t add(std::shared_ptr<T> object) {
        std::lock_guard guard(lock_);
        if (lastId_ == UINT32_MAX) return 0;
        std::uint32_t id = ++lastId_;
        objects_.emplace(id, std::move(object));
        return id;
    }

    std::shared_ptr<T> find(std::uint32_t id) {
        std::lock_guard guard(lock_);
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second;
    }

    std::shared_ptr<T> remove(std::uint32_t id) {
        std::lock_guard guard(lock_);
        auto it = objects_.find(id);
        if (it == objects_.end()) return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

private:
    std::mutex lock_;
    std::uint32_t lastId_ = 0;
    std::unordered_map<std::uint32_t, std::shared_ptr<T>> objects_;
};

}  // namespace vd::net::platform
