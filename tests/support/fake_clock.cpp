/*
 * Counts fake milliseconds moved only by advance() and sleeps, read as a tick from startTick and
 * as a date from start plus a setLocal shift; once makeOtherThreadsWait is called, other threads'
 * sleeps park in wakes_ until advance() reaches them.
 */
#include "tests/support/fake_clock.h"

#include <chrono>

namespace vd::hooks {

DateTime FakeClock::localNow() {
    std::lock_guard guard(lock_);
    long long ms = static_cast<long long>(elapsed_) + calendarShiftMs_;
    // Rounds negative totals down to whole seconds: -1500 ms gives -2 s, 1500 ms gives 1 s.
    return addSeconds(start_, ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

std::uint32_t FakeClock::tickMs() {
    std::lock_guard guard(lock_);
    return static_cast<std::uint32_t>(startTick_ + elapsed_);
}

void FakeClock::advance(std::uint64_t ms) {
    {
        std::lock_guard guard(lock_);
        elapsed_ += ms;
    }
    moved_.notify_all();
}

void FakeClock::sleepMs(std::uint32_t ms) {
    std::unique_lock guard(lock_);
    if (!othersWait_ || std::this_thread::get_id() == driver_) {
        elapsed_ += ms;
        guard.unlock();
        moved_.notify_all();
        return;
    }
    // Registering before blocking lets waitForSleepers see this sleeper; leaving notifies so
    // waitUntilSettled re-checks.
    const std::uint64_t wake = elapsed_ + ms;
    auto entry = wakes_.insert(wake);
    moved_.notify_all();
    moved_.wait(guard, [&] { return elapsed_ >= wake; });
    wakes_.erase(entry);
    moved_.notify_all();
}

void FakeClock::makeOtherThreadsWait() {
    std::lock_guard guard(lock_);
    othersWait_ = true;
    driver_ = std::this_thread::get_id();
}

int FakeClock::sleepers() {
    std::lock_guard guard(lock_);
    return static_cast<int>(wakes_.size());
}

bool FakeClock::waitForSleepers(int count) {
    std::unique_lock guard(lock_);
    return moved_.wait_for(guard, std::chrono::seconds(10), [&] { return static_cast<int>(wakes_.size()) >= count; });
}

bool FakeClock::waitUntilSettled(int count) {
    std::unique_lock guard(lock_);
    return moved_.wait_for(guard, std::chrono::seconds(10), [&] {
        return static_cast<int>(wakes_.size()) >= count && (wakes_.empty() || *wakes_.begin() > elapsed_);
    });
}

void FakeClock::setLocal(DateTime now) {
    std::lock_guard guard(lock_);
    // Chosen so localNow gives `now` at the present count: 5000 ms elapsed and a target 60 s after
    // start give a shift of 55000.
    calendarShiftMs_ = secondsBetween(start_, now) * 1000 - static_cast<long long>(elapsed_);
}

std::uint64_t FakeClock::elapsedMs() {
    std::lock_guard guard(lock_);
    return elapsed_;
}

}  // namespace vd::hooks
