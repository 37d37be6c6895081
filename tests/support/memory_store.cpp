/*
 * Keeps account passwords in a map guarded by one mutex. While unreachable, lookups find nothing
 * and saves fail.
 */
#include "tests/support/memory_store.h"

namespace vd::secret {

std::optional<std::string> MemoryStore::password(const std::string& account) {
    std::lock_guard guard(lock_);
    auto it = passwords_.find(account);
    if (!reachable_ || it == passwords_.end()) return std::nullopt;
    return it->second;
}

bool MemoryStore::save(const std::string& account, const std::string& password) {
    std::lock_guard guard(lock_);
    if (!reachable_) return false;
    passwords_[account] = password;
    return true;
}

// Forget ignores reachability. Erasing an absent account does nothing.
void MemoryStore::forget(const std::string& account) {
    std::lock_guard guard(lock_);
    passwords_.erase(account);
}

}  // namespace vd::secret
