// The UI loop of the programs: Qt's event loop on the thread that made the
// QApplication. Posting never waits; window timers are QTimers on that thread.
#pragma once

#include "platform/ui/loop.h"

#include <QApplication>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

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

private:
    void drain();
    void startDelayed(std::uint32_t ms, std::function<void()> task);
    void applyTimer(Timer* timer, std::uint64_t serial);
    void tickTimer(Timer* timer, std::uint64_t serial);
    void dropTimer(std::uint64_t serial);
    bool registered(Timer* timer, std::uint64_t serial);

    QApplication& app_;
    std::unique_ptr<QObject> context_;  // posted work and QTimers live and die with it

    std::mutex lock_;
    std::deque<std::function<void()>> tasks_;
    bool wakePending_ = false;
    // Live timers, each with a serial of its own so that a new timer at a dead one's address is told apart.
    std::unordered_map<Timer*, std::uint64_t> timers_;
    std::uint64_t nextSerial_ = 1;

    std::unordered_map<std::uint64_t, QTimer*> qtimers_;  // UI thread only
};

}  // namespace vd::ui
