/*
 * Runs a UI loop by hand on the test's thread: post() queues tasks from any thread and pump() runs
 * them; postAfter() tasks and timers are kept by fake-clock due time and run only from advance(),
 * which steps the clock to each due item in turn.
 */
#include "tests/support/headless_loop.h"

#include "platform/ui/controls/timer.h"

#include <algorithm>

namespace vd::ui {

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
        tasks_.push_back(Posted{std::move(task), StallProbe::Clock::now()});
    }
    posted_.notify_all();
}

bool HeadlessLoop::waitForQueued(std::size_t count) {
    std::unique_lock guard(lock_);
    return posted_.wait_for(guard, std::chrono::seconds(10), [&] { return tasks_.size() >= count; });
}

void HeadlessLoop::postAfter(std::uint32_t ms, std::function<void()> task) {
    // nextOrder_ is shared by delayed tasks and timers, so equal due times run in scheduling
    // order.
    std::uint64_t due = clock_.elapsedMs() + ms;
    std::lock_guard guard(lock_);
    delayed_.emplace(Slot{due, nextOrder_++}, std::move(task));
}

void HeadlessLoop::timerChanged(Timer& timer) {
    std::uint32_t interval = timer.interval();
    std::uint64_t now = clock_.elapsedMs();
    std::lock_guard guard(lock_);
    // An interval of 0 unschedules the timer; any other restarts it one interval from now.
    if (interval == 0) timers_.erase(&timer);
    else timers_[&timer] = Entry{interval, now + interval, nextOrder_++};
}

void HeadlessLoop::timerRemoved(Timer& timer) {
    std::lock_guard guard(lock_);
    timers_.erase(&timer);
}

int HeadlessLoop::pump() {
    int ran = 0;
    StallProbe* probe = stallProbe();
    const auto start = StallProbe::Clock::now();
    for (;;) {
        Posted posted;
        {
            std::lock_guard guard(lock_);
            if (tasks_.empty()) return ran;
            posted = std::move(tasks_.front());
            tasks_.pop_front();
        }
        StallProbe::Label what = probe ? StallProbe::taskLabel("task", posted.task) : StallProbe::Label{};
        if (probe) probe->started(std::max(posted.at, start), what);
        StallProbe::Work work(probe, what);
        posted.task();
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
        // Sleeps up to 5 ms for a post, then pumps again and re-checks pred.
        posted_.wait_for(guard, std::chrono::milliseconds(5), [this] { return !tasks_.empty(); });
    }
}

bool HeadlessLoop::nextDue(std::uint64_t limit, std::uint64_t& due, std::function<void()>& work,
                           StallProbe::Label* what) {
    std::lock_guard guard(lock_);
    Timer* timer = nullptr;
    // The sentinel one past the limit admits only entries due by limit.
    Slot first{limit + 1, 0};
    for (auto& [t, entry] : timers_) {
        Slot slot{entry.due, entry.order};
        if (slot < first) {
            timer = t;
            first = slot;
        }
    }
    // A delayed task wins only with a strictly smaller slot; slots never tie because orders are
    // unique.
    if (!delayed_.empty() && delayed_.begin()->first < first) {
        due = delayed_.begin()->first.first;
        work = std::move(delayed_.begin()->second);
        delayed_.erase(delayed_.begin());
        if (what) *what = StallProbe::taskLabel("delayed task", work);
        return true;
    }
    if (!timer) return false;
    Entry& entry = timers_[timer];
    due = entry.due;
    // The next tick is rescheduled with a fresh order before this one runs, so a tick that changes
    // the timer overwrites this entry.
    entry.due += entry.interval;
    entry.order = nextOrder_++;
    // The work runs after the lock is dropped, so it may post, schedule or stop timers.
    work = [timer] { timer->tick(); };
    if (what) *what = StallProbe::Label{"tick", timer->name()};
    return true;
}

void HeadlessLoop::advance(std::uint64_t ms) {
    std::uint64_t target = clock_.elapsedMs() + ms;
    pump();
    std::uint64_t due = 0;
    std::function<void()> work;
    StallProbe* probe = stallProbe();
    StallProbe::Label what;
    while (nextDue(target, due, work, probe ? &what : nullptr)) {
        // The clock is set to the item's due time before it runs and never moved back: a timer 100
        // ms apart over advance(250) ticks at 100 and 200, and the clock ends at 250.
        if (due > clock_.elapsedMs()) clock_.advance(due - clock_.elapsedMs());
        {
            StallProbe::Work measured(probe, what);
            work();
        }
        pump();
    }
    if (target > clock_.elapsedMs()) clock_.advance(target - clock_.elapsedMs());
    pump();
}

}  // namespace vd::ui
