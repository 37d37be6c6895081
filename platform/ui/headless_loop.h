// The UI loop of tests: the test's own thread is the UI thread and runs posted
// work when it pumps; timers tick when the test advances the fake clock.
#pragma once

#include "common/fake_clock.h"
#include "platform/ui/loop.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace vd::ui {

class HeadlessLoop final : public Loop {
public:
    // Installs itself as the loop and the clock as the clock; undoes both when destroyed.
    explicit HeadlessLoop(hooks::FakeClock& clock);
    ~HeadlessLoop() override;

    void post(std::function<void()> task) override;
    bool isUiThread() const override { return std::this_thread::get_id() == uiThread_; }
    void timerChanged(Timer& timer) override;
    void timerRemoved(Timer& timer) override;

    // Runs queued tasks, and the tasks they queue, until none is left. Returns how many ran.
    int pump();
    // Pumps until pred() holds, waiting in real time for other threads' posts; false on time-out.
    bool pumpUntil(const std::function<bool()>& pred,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Moves the fake clock on by ms, ticking every timer that falls due on the way, in order.
    void advance(std::uint64_t ms);

private:
    struct Entry {
        std::uint32_t interval = 0;
        std::uint64_t due = 0;
    };
    bool nextDue(std::uint64_t limit, Timer*& timer, std::uint64_t& due);

    hooks::FakeClock& clock_;
    std::thread::id uiThread_;
    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
    std::map<Timer*, Entry> timers_;
};

}  // namespace vd::ui
