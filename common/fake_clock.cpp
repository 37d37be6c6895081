/*
 * FakeClock keeps one elapsed count in milliseconds under its lock. The tick is startTick_ plus
 * elapsed, and the calendar time is start_ plus elapsed plus a shift. setLocal therefore moves
 * only the calendar, while advance moves both.
 */
#include "common/fake_clock.h"

namespace vd::hooks {

DateTime FakeClock::localNow() {
    std::lock_guard guard(lock_);
    long long ms = static_cast<long long>(elapsed_) + calendarShiftMs_;
    // Negative totals round down: -1 ms becomes -1 second, not 0.
    return addSeconds(start_, ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

std::uint32_t FakeClock::tickMs() {
    std::lock_guard guard(lock_);
    return static_cast<std::uint32_t>(startTick_ + elapsed_);
}

void FakeClock::advance(std::uint64_t ms) {
    std::lock_guard guard(lock_);
    elapsed_ += ms;
}

void FakeClock::setLocal(DateTime now) {
    std::lock_guard guard(lock_);
    // The shift is chosen so that elapsed plus shift equals the time from start_ to now. Later
    // advances move the calendar on from there.
    calendarShiftMs_ = secondsBetween(start_, now) * 1000 - static_cast<long long>(elapsed_);
}

std::uint64_t FakeClock::elapsedMs() {
    std::lock_guard guard(lock_);
    return elapsed_;
}

}  // namespace vd::hooks
