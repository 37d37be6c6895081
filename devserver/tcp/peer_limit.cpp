/*
 * Counts connections per address in a map guarded by one mutex; an address leaves the map when its
 * count reaches zero.
 */
#include "devserver/tcp/peer_limit.h"

namespace vd::devserver {

bool PeerLimit::enter(const std::string& peer) {
    std::lock_guard guard(lock_);
    int& held = held_[peer];
    // Since most_ is at least 1, a refusal always finds an existing entry, so operator[] never
    // leaves a zero behind.
    if (held >= most_) return false;
    ++held;
    return true;
}

void PeerLimit::leave(const std::string& peer) {
    std::lock_guard guard(lock_);
    auto it = held_.find(peer);
    if (it == held_.end()) return;
    if (--it->second <= 0) held_.erase(it);
}

void PeerLimit::clear() {
    std::lock_guard guard(lock_);
    held_.clear();
}

}  // namespace vd::devserver
