/*
 * Drives a test's UI loop by hand. Posted tasks wait in a locked queue until the test thread pumps
 * them. Timers are kept as interval and next-due entries keyed by the Timer's address. advance
 * walks the fake clock forward one tick at a time, earliest due first, and pumps after each tick
 * so work a tick posts runs before the next tick. pumpUntil instead waits in real time for posts
 * from other threads. Whichever thread constructs the loop becomes its UI thread.
 */
#include "platform/ui/headless_loop.h"

#include "platform/ui/controls/timer.h"

namespace vd::ui {

// isUiThread compares against the thread recorded here, so the constructing thread must be the one
// that pumps.
HeadlessLoop::HeadlessLoop(hooks::FakeClock& clock) : clock_(clock), uiThread_(std::this_thread::get_id()) {
    hooks::setClock(&clock_);
    setLoop(this);
}

HeadlessLoop::~HeadlessLoop() {
    setLoop(nullptr);
    hooks::setClock(nullptr);
}

void HeadlessLoop::post(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }
    posted_.notify_all();
}

void HeadlessLoop::timerChanged(Timer& timer) {
    std::uint32_t interval = timer.interval();
    std::lock_guard guard(lock_);
    // An interval of 0 stops the timer. Otherwise the first tick falls one full interval after the
    // current fake time: interval 100 set at 250 is due at 350, and changing a running timer
    // restarts its count.
    if (interval == 0) timers_.erase(&timer);
    else timers_[&timer] = Entry{interval, clock_.elapsedMs() + interval};
}

void HeadlessLoop::timerRemoved(Timer& timer) {
    std::lock_guard guard(lock_);
    timers_.erase(&timer);
}

int HeadlessLoop::pump() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard guard(lock_);
            if (tasks_.empty()) return ran;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // The task runs outside the lock, so it may post further tasks, which this same loop then
        // runs before returning.
        task();
        ++ran;
    }
}

bool HeadlessLoop::pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock guard(lock_);
        // Waits at most 5 ms, or until a post arrives, then pumps and checks pred again. The
        // deadline is on the real steady clock, not the fake one.
        posted_.wait_for(guard, std::chrono::milliseconds(5), [this] { return !tasks_.empty(); });
    }
}

bool HeadlessLoop::nextDue(std::uint64_t limit, Timer*& timer, std::uint64_t& due) {
    std::lock_guard guard(lock_);
    timer = nullptr;
    for (auto& [t, entry] : timers_) {
        // Chooses the earliest entry due at or before limit; of equal due times the first in the
        // map's pointer order wins.
        if (entry.due <= limit && (!timer || entry.due < due)) {
            timer = t;
            due = entry.due;
        }
    }
    // The chosen timer is moved one interval on before it ticks. A timer due at 350 with interval
    // 100, advanced by 250 from 250, ticks at 350 and 450 and is then due at 550, past the target
    // of 500.
    if (timer) timers_[timer].due = due + timers_[timer].interval;
    return timer != nullptr;
}

void HeadlessLoop::advance(std::uint64_t ms) {
    std::uint64_t target = clock_.elapsedMs() + ms;
    pump();
    Timer* timer = nullptr;
    std::uint64_t due = 0;
    while (nextDue(target, timer, due)) {
        // The clock is moved to the tick's due time first, so the ticking timer sees that time.
        if (due > clock_.elapsedMs()) clock_.advance(due - clock_.elapsedMs());
        timer->tick();
        pump();
    }
    // Ends exactly at the target even when no timer fell due there.
    if (target > clock_.elapsedMs()) clock_.advance(target - clock_.elapsedMs());
    pump();
}

}  // namespace vd::ui
