/*
 * Keeps the sliding-window bound on refused password checks, with one table for addresses and one
 * for accounts, each mapping a name to its refusal times and its count of checks in progress.
 * begin() refuses when either table is full for its key and otherwise counts the check as running;
 * each begin() that returns true must be followed by finish() with the same account and peer,
 * which turns the running check into a refusal or into nothing. An entry is erased once nothing
 * runs and no refusal remains in the window, and sweeps clear names that stopped coming. One mutex
 * guards all of it, the clock included.
 */
#include "devserver/protocol/password_attempts.h"

#include "common/hooks.h"

#include <algorithm>

namespace vd::devserver {
namespace {

// Below this many entries a table is not swept for stale ones.
constexpr std::size_t kSweepFloor = 64;

}  // namespace

PasswordAttempts::PasswordAttempts(int perAddress, int perAccount, std::uint64_t windowMs)
    : perAddress_(static_cast<std::size_t>(std::max(perAddress, 1))),
      perAccount_(static_cast<std::size_t>(std::max(perAccount, 1))), windowMs_(windowMs) {}

// The first call only records the tick and returns 0; later calls add the unsigned difference,
// which survives a wrap: from 0xFFFFFF00 to 0x100 adds 0x200 ms.
std::uint64_t PasswordAttempts::now() {
    const std::uint32_t tick = hooks::tickMs();
    if (started_) elapsed_ += static_cast<std::uint32_t>(tick - lastTick_);
    started_ = true;
    lastTick_ = tick;
    return elapsed_;
}

void PasswordAttempts::forgetOld(Counts& counts, std::uint64_t at) const {
    while (!counts.refusedAt.empty() && at - counts.refusedAt.front() >= windowMs_) counts.refusedAt.pop_front();
}

bool PasswordAttempts::full(Table& table, std::size_t most, std::string_view key, std::uint64_t at) {
    auto it = table.find(key);
    if (it == table.end()) return false;
    forgetOld(it->second, at);
    // Running checks count as refusals: with a bound of 5, three refusals and two running checks
    // already refuse a sixth.
    return it->second.refusedAt.size() + static_cast<std::size_t>(it->second.running) >= most;
}

void PasswordAttempts::settle(Table& table, std::size_t most, std::string_view key, bool passed, std::uint64_t at) {
    auto it = table.find(key);
    if (it == table.end()) return;
    Counts& counts = it->second;
    --counts.running;
    if (!passed) {
        counts.refusedAt.push_back(at);
        // Refusals beyond the bound can never make full() differ, so the deque is capped at it.
        if (counts.refusedAt.size() > most) counts.refusedAt.pop_front();
    }
    forgetOld(counts, at);
    if (counts.running == 0 && counts.refusedAt.empty()) table.erase(it);
}

// Names that stopped coming keep their entries until the table has doubled
// since the last sweep: the tables hold about what one window refused.
void PasswordAttempts::sweep(Table& table, std::size_t& sizeAfterSweep, std::uint64_t at) {
    // After a sweep leaves 40 entries, the next one waits until the table reaches max(64, 80) =
    // 80.
    if (table.size() < std::max(kSweepFloor, 2 * sizeAfterSweep)) return;
    for (auto it = table.begin(); it != table.end();) {
        forgetOld(it->second, at);
        if (it->second.running == 0 && it->second.refusedAt.empty()) it = table.erase(it);
        else ++it;
    }
    sizeAfterSweep = table.size();
}

bool PasswordAttempts::begin(std::string_view account, std::string_view peer) {
    std::lock_guard guard(lock_);
    const std::uint64_t at = now();
    if (full(peers_, perAddress_, peer, at) || (!account.empty() && full(accounts_, perAccount_, account, at)))
        return false;
    ++peers_.try_emplace(std::string(peer)).first->second.running;
    sweep(peers_, peersAfterSweep_, at);
    if (!account.empty()) {
        ++accounts_.try_emplace(std::string(account)).first->second.running;
        sweep(accounts_, accountsAfterSweep_, at);
    }
    return true;
}

void PasswordAttempts::finish(std::string_view account, std::string_view peer, bool passed) {
    std::lock_guard guard(lock_);
    const std::uint64_t at = now();
    settle(peers_, perAddress_, peer, passed, at);
    if (!account.empty()) settle(accounts_, perAccount_, account, passed, at);
}

}  // namespace vd::devserver
