#include "devserver/web/worker_shares.h"

#include <algorithm>

namespace vd::devserver {

WorkerShares::WorkerShares(int perPeer, int spare, int light)
    : perPeer_(std::max(perPeer, 1)), spare_(std::max(spare, 1)), light_(std::max(light, 1)) {}

bool WorkerShares::enter(const std::string& peer) {
    std::lock_guard guard(lock_);
    auto it = held_.find(peer);
    const int held = it == held_.end() ? 0 : it->second;
    if (held >= perPeer_ || total_ >= workers()) return false;
    // Only the spare workers are free: they are for the addresses that hold next to none.
    if (total_ >= perPeer_ && held >= light_) return false;
    if (it == held_.end()) it = held_.emplace(peer, 0).first;
    ++it->second;
    ++total_;
    return true;
}

void WorkerShares::leave(const std::string& peer) {
    std::lock_guard guard(lock_);
    auto it = held_.find(peer);
    if (it == held_.end()) return;
    --total_;
    if (--it->second <= 0) held_.erase(it);
}

}  // namespace vd::devserver
