// A clock that moves only when told to, for tests. Sleeping on it advances it
// at once, so nothing really waits - unless other threads are told to wait:
// then their sleeps last until the test has moved the clock past their end.
#pragma once

#include "common/hooks.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace vd::hooks {

class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime{2026, 1, 1, 12, 0, 0}, std::uint32_t startTick = 1000)
        : start_(start), startTick_(startTick) {}

    DateTime localNow() override;
    std::uint32_t tickMs() override;
    void sleepMs(std::uint32_t ms) override;

    void advance(std::uint64_t ms);
    // Sets the calendar time; the tick keeps running on from where it is.
    void setLocal(DateTime now);
    std::uint64_t elapsedMs();

    // From now on, sleeps of threads other than the calling one wait for advance().
    void makeOtherThreadsWait();
    // How many threads are waiting in sleepMs now.
    int sleepers();
    // Waits in real time until `count` threads sleep; false after a few seconds.
    bool waitForSleepers(int count);
    // Waits in real time until `count` threads sleep and none of them is due: what
    // the last advance woke has run on to its next sleep. False after a few seconds.
    bool waitUntilSettled(int count);

private:
    std::mutex lock_;
    std::condition_variable moved_;
    bool othersWait_ = false;
    std::thread::id driver_;
    std::multiset<std::uint64_t> wakes_;  // when each sleeping thread is due
    DateTime start_;
    std::uint32_t startTick_;
    std::uint64_t elapsed_ = 0;
    long long calendarShiftMs_ = 0;
};

// Installs a clock for the lifetime of this object.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { setClock(&clock); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace vd::hooks
