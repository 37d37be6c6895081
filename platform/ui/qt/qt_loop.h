// The UI loop of the programs: Qt's event loop on the thread that made the
// QApplication. Posting never waits; window timers are QTimers on that thread.
#pragma once

#include "platform/ui/loop.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

class QThread;
class QTimer;

namespace vd::ui {

class QtLoop final : public Loop {
public:
    // Installs itself as the loop; uninstalls when destroyed. Make it on the UI thread.
    explicit QtLoop(QApplication& app);
    ~QtLoop() override;
    QtLoop(const QtLoop&) = delete;
    QtLoop& operator=(const QtLoop&) = delete;

    void post(std::function<void()> task) override;
    void postAfter(std::uint32_t ms, std::function<void()> task) override;
    bool isUiThread() const override;
    void timerChanged(Timer& timer) override;
    void timerRemoved(Timer& timer) override;

    // Runs the event loop until the application quits; returns its exit code.
    int run();
    // Ends the loop with this code; any thread. From now on a program end that
    // comes out of a task, a timer or a handler is taken as done, not thrown on.
    void quit(int code);
    // After run() returned, on the UI thread: the loop's Qt objects go while the
    // application still lives. Tasks posted later are kept and never run, so a
    // worker that waits for one waits until the process is gone.
    void close();
    // Whether workers' wake-ups are held back now, after a stretch of quick posts.
    bool holdingBack();
    // Tasks posted and not yet taken: tests wait on it to order threads' posts.
    std::size_t queued();

private:
    void runTask(const std::function<void()>& task);
    std::function<void()> probed(std::function<void()> task, StallProbe::Clock::time_point due, std::string_view kind);
    void drain();
    // Runs at most `count` tasks from the front of the queue.
    void runQueued(std::size_t count);
    // Runs what came from workers while the loop held back their wake-ups.
    void drainHeldBack();
    void startDelayed(std::uint32_t ms, std::function<void()> task);
    void applyTimer(Timer* timer, std::uint64_t serial);
    void tickTimer(Timer* timer, std::uint64_t serial);
    void dropTimer(std::uint64_t serial);
    bool registered(Timer* timer, std::uint64_t serial);

    QApplication& app_;
    std::unique_ptr<QObject> context_;  // posted work and QTimers live and die with it
    QThread* uiThread_;
    std::atomic<bool> ending_{false};

    std::mutex lock_;
    std::deque<std::function<void()>> tasks_;
    bool wakePending_ = false;
    bool closed_ = false;
    // Once workers post faster than a view can be seen to change, their posts stop
    // waking the UI thread one by one: they wait for a drain a short while later,
    // all at once. A worker that writes controls thousands of times a second then
    // pays no wake-up per write, and views are not refreshed more often than that.
    bool holdingBack_ = false;
    std::size_t fromWorkers_ = 0;  // tasks of workers in tasks_
    QTimer* heldBack_ = nullptr;   // a child of the context
    QObject* waker_ = nullptr;     // a child of the context
    // UI thread only: drains of workers' tasks that came quickly one after the other.
    int quickDrains_ = 0;
    std::chrono::steady_clock::time_point lastWorkerDrain_;
    // Live timers, each with a serial of its own so that a new timer at a dead one's address is told apart.
    std::unordered_map<Timer*, std::uint64_t> timers_;
    std::uint64_t nextSerial_ = 1;

    std::unordered_map<std::uint64_t, QTimer*> qtimers_;  // UI thread only
    // When each running timer's next tick is due, for a stall probe; UI thread only.
    std::unordered_map<std::uint64_t, StallProbe::Clock::time_point> tickDue_;
};

}  // namespace vd::ui
