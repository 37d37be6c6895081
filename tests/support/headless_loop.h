// The UI loop of tests: the test's own thread is the UI thread and runs posted
// work when it pumps; timers tick and delayed tasks run when the test advances
// the fake clock.
#pragma once

#include "platform/ui/loop.h"
#include "tests/support/fake_clock.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace vd::ui {

class HeadlessLoop final : public Loop {
public:
    // Installs itself as the loop and the clock as the clock; undoes both when destroyed.
    explicit HeadlessLoop(hooks::FakeClock& clock);
    ~HeadlessLoop() override;

    void post(std::function<void()> task) override;
    // Due ms after the fake clock's present; runs in advance(), never in pump().
    void postAfter(std::uint32_t ms, std::function<void()> task) override;
    bool isUiThread() const override { return std::this_thread::get_id() == uiThread_; }
    void timerChanged(Timer& timer) override;
    void timerRemoved(Timer& timer) override;

    // Runs queued tasks, and the tasks they queue, until none is left. Returns how many ran.
    // A stall probe hears how late each task started after the later of its post
    // and the pump's start (the test's own pace is not the loop's), and how long
    // each task, tick and delayed task ran.
    int pump();
    // Pumps until pred() holds, waiting in real time for other threads' posts; false on time-out.
    bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits in real time, without running anything, until `count` posted tasks
    // wait in the queue; false after a few seconds.
    bool waitForQueued(std::size_t count);
    // Moves the fake clock on by ms, ticking every timer and running every delayed
    // task that falls due on the way, in due order; at equal times, in the order
    // they were scheduled.
    void advance(std::uint64_t ms);

private:
    struct Entry {
        std::uint32_t interval = 0;
        std::uint64_t due = 0;
        std::uint64_t order = 0;
    };
    // When and in which order: (due, scheduling order).
    using Slot = std::pair<std::uint64_t, std::uint64_t>;
    // Takes the earliest timer tick or delayed task due by limit; false when there is none.
    // With `what`, names it for a stall probe.
    bool nextDue(std::uint64_t limit, std::uint64_t& due, std::function<void()>& work, StallProbe::Label* what);

    hooks::FakeClock& clock_;
    std::thread::id uiThread_;
    std::mutex lock_;
    std::condition_variable posted_;
    struct Posted {
        std::function<void()> task;
        StallProbe::Clock::time_point at;
    };
    std::deque<Posted> tasks_;
    std::map<Timer*, Entry> timers_;
    std::map<Slot, std::function<void()>> delayed_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace vd::ui
