// The UI thread. Every window event, control event and timer tick runs on it;
// any thread may post work to it, and posting never waits for it.
#pragma once

#include "platform/ui/stall_probe.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace vd::ui {

class Timer;

class Loop {
public:
    virtual ~Loop() = default;

    // Queues a task for the UI thread; returns at once.
    virtual void post(std::function<void()> task) = 0;
    // Runs a task on the UI thread once ms have passed; returns at once. Any thread.
    virtual void postAfter(std::uint32_t ms, std::function<void()> task) = 0;
    virtual bool isUiThread() const = 0;
    // A timer's interval changed (0 stops it); called from any thread.
    virtual void timerChanged(Timer& timer) = 0;
    // A timer is going away; no tick may reach it afterwards.
    virtual void timerRemoved(Timer& timer) = 0;

    // The probe this loop reports its work to (see StallProbe); none by default.
    // Install it before the work to be measured is posted, and keep it until the loop goes.
    void setStallProbe(StallProbe* probe) { probe_.store(probe); }
    StallProbe* stallProbe() const { return probe_.load(); }

private:
    std::atomic<StallProbe*> probe_{nullptr};
};

// The loop in use. A program installs its loop before it creates a window.
Loop& loop();
void setLoop(Loop* loop);
bool hasLoop();

// Runs task on the UI thread: at once when called there, otherwise posted.
void runOnUi(std::function<void()> task);

}  // namespace vd::ui
