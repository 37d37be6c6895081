// A clock that moves only when told to, for tests. Sleeping on it advances it
// at once, so nothing really waits.
#pragma once

#include "common/hooks.h"

#include <mutex>

namespace vd::hooks {

class FakeClock final : public Clock {
public:
    explicit FakeClock(DateTime start = DateTime{2026, 1, 1, 12, 0, 0}, std::uint32_t startTick = 1000)
        : start_(start), startTick_(startTick) {}

    DateTime localNow() override;
    std::uint32_t tickMs() override;
    void sleepMs(std::uint32_t ms) override { advance(ms); }

    void advance(std::uint64_t ms);
    // Sets the calendar time; the tick keeps running on from where it is.
    void setLocal(DateTime now);
    std::uint64_t elapsedMs();

private:
    std::mutex lock_;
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
