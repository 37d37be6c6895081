// One pending refresh of a view at a time: model writes before it runs
// coalesce into it, and it is skipped when its owner is gone by then.
#pragma once

#include "platform/ui/loop.h"

#include <atomic>
#include <memory>
#include <utility>

namespace vd::ui {

class RefreshRequest {
public:
    // Posts `refresh` to the UI loop unless one is pending already. Any thread.
    template <typename Refresh>
    void post(Refresh refresh) {
        if (pending_.exchange(true)) return;
        if (!hasLoop()) {
            pending_ = false;
            return;
        }
        loop().post([this, alive = token(), refresh = std::move(refresh)] {
            if (alive.expired()) return;
            pending_ = false;
            refresh();
        });
    }
    // Expires when the owner goes; posted work checks it before touching the owner.
    std::weak_ptr<int> token() const { return alive_; }

private:
    std::atomic<bool> pending_{false};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vd::ui
