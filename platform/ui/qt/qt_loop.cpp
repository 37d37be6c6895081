#include "platform/ui/qt/qt_loop.h"

#include "common/hooks.h"
#include "platform/ui/controls/timer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace vd::ui {

namespace {

// How long workers' posts wait at most while they are held back: a refresh rate
// well above what anyone sees.
constexpr int kHoldBackMs = 10;
// Drains of workers' tasks each within that time of the one before, before the
// loop holds their wake-ups back.
constexpr int kQuickDrains = 10;

// Takes the loop's wake-ups: each posted event runs the queued tasks. Nothing
// else is sent to it, so the event is never read: what a worker allocated is
// touched by Qt alone, which keeps a thread sanitizer's picture of it clean.
class Waker final : public QObject {
public:
    Waker(QObject* parent, std::function<void()> wake) : QObject(parent), wake_(std::move(wake)) {}
    bool event(QEvent*) override {
        wake_();
        return true;
    }

private:
    std::function<void()> wake_;
};

}  // namespace

QtLoop::QtLoop(QApplication& app) : app_(app), context_(std::make_unique<QObject>()), uiThread_(context_->thread()) {
    // Windows are hidden to the tray and the process ends through its own exits,
    // so closing or hiding the last window must not end the event loop.
    app_.setQuitOnLastWindowClosed(false);
    waker_ = new Waker(context_.get(), [this] { drain(); });
    heldBack_ = new QTimer(context_.get());
    heldBack_->setSingleShot(true);
    heldBack_->setInterval(kHoldBackMs);
    QObject::connect(heldBack_, &QTimer::timeout, context_.get(), [this] { drainHeldBack(); });
    setLoop(this);
}

QtLoop::~QtLoop() {
    setLoop(nullptr);
    // Deleting the context drops the queued wake-ups and the QTimers with it.
    context_.reset();
    qtimers_.clear();
}

// With a stall probe, a task reports how late it starts and how long it runs.
std::function<void()> QtLoop::probed(std::function<void()> task, StallProbe::Clock::time_point due,
                                     std::string_view kind) {
    StallProbe* probe = stallProbe();
    if (!probe) return task;
    StallProbe::Label what = StallProbe::taskLabel(kind, task);
    return [probe, due, what, task = std::move(task)] {
        probe->started(due, what);
        StallProbe::Work work(probe, what);
        task();
    };
}

void QtLoop::post(std::function<void()> task) {
    task = probed(std::move(task), StallProbe::Clock::now(), "task");
    const bool fromUi = isUiThread();
    std::lock_guard guard(lock_);
    tasks_.push_back(std::move(task));
    if (closed_) return;
    if (!fromUi) ++fromWorkers_;
    // A worker's task waits for the held-back drain, which is due soon anyway.
    if (wakePending_ || (!fromUi && holdingBack_)) return;
    wakePending_ = true;
    // The tasks travel through our own queue; Qt's queue only carries one wake-up at a
    // time. Posted under the lock, so that close() never takes the waker away meanwhile.
    QCoreApplication::postEvent(waker_, new QEvent(QEvent::User));
}

void QtLoop::drain() {
    bool holdBack = false;
    std::size_t queued;
    {
        std::lock_guard guard(lock_);
        queued = tasks_.size();
        wakePending_ = false;
        if (fromWorkers_ > 0 && !holdingBack_) {
            auto now = std::chrono::steady_clock::now();
            bool quick = now - lastWorkerDrain_ < std::chrono::milliseconds(kHoldBackMs);
            quickDrains_ = quick ? quickDrains_ + 1 : 1;
            lastWorkerDrain_ = now;
            holdBack = holdingBack_ = quickDrains_ >= kQuickDrains;
        }
        fromWorkers_ = 0;
    }
    if (holdBack) heldBack_->start();
    runQueued(queued);
}

void QtLoop::runQueued(std::size_t count) {
    // Taken one at a time, never as a batch: a task that runs a loop of its own
    // (a modal box) leaves the ones behind it to that loop. Held in a batch they
    // would wait for the box, and with them every coalesced refresh of a view.
    for (; count > 0; --count) {
        std::function<void()> task;
        {
            std::lock_guard guard(lock_);
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            // What is left is due now: a loop the task runs wakes for it (held
            // back, the held-back drain comes for it anyway).
            if (!tasks_.empty() && !wakePending_ && !holdingBack_ && !closed_) {
                wakePending_ = true;
                QCoreApplication::postEvent(waker_, new QEvent(QEvent::User));
            }
        }
        runTask(task);
    }
}

bool QtLoop::holdingBack() {
    std::lock_guard guard(lock_);
    return holdingBack_;
}

std::size_t QtLoop::queued() {
    std::lock_guard guard(lock_);
    return tasks_.size();
}

void QtLoop::drainHeldBack() {
    bool again;
    std::size_t queued;
    {
        std::lock_guard guard(lock_);
        queued = tasks_.size();
        wakePending_ = false;
        // Workers still busy: hold back again. Quiet: the next post wakes at once.
        again = holdingBack_ = fromWorkers_ > 0;
        if (!again) quickDrains_ = 0;
        fromWorkers_ = 0;
    }
    if (again) heldBack_->start();
    runQueued(queued);
}

void QtLoop::runTask(const std::function<void()>& task) {
    try {
        task();
    } catch (const hooks::ProcessExit&) {
        // The program's own end: it asked the loop to quit and unwound its handler.
        // Anything else (a test's exit hook) comes out of the loop as before.
        if (!ending_) throw;
    }
}

void QtLoop::postAfter(std::uint32_t ms, std::function<void()> task) {
    task = probed(std::move(task), StallProbe::Clock::now() + std::chrono::milliseconds(ms), "delayed task");
    // A QTimer belongs to the thread that made it: make it on the UI thread.
    if (isUiThread()) startDelayed(ms, std::move(task));
    else post([this, ms, task = std::move(task)]() mutable { startDelayed(ms, std::move(task)); });
}

void QtLoop::startDelayed(std::uint32_t ms, std::function<void()> task) {
    if (!context_) return;  // closed
    // A child of the context, so a task still waiting when the loop goes is dropped with it.
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, timer, task = std::move(task)] {
        timer->deleteLater();  // not now: this lambda belongs to the timer's connection
        runTask(task);
    });
    timer->start(static_cast<int>(std::min<std::uint32_t>(ms, INT32_MAX)));
}

bool QtLoop::isUiThread() const { return QThread::currentThread() == uiThread_; }

int QtLoop::run() { return app_.exec(); }

void QtLoop::quit(int code) {
    ending_ = true;
    // Through the queue, so that it also ends a loop that has not started yet.
    post([this, code] { app_.exit(code); });
}

void QtLoop::close() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
        waker_ = nullptr;
        heldBack_ = nullptr;
    }
    context_.reset();
    qtimers_.clear();
}

void QtLoop::timerChanged(Timer& timer) {
    std::uint64_t serial;
    {
        std::lock_guard guard(lock_);
        std::uint64_t& s = timers_[&timer];
        if (s == 0) s = nextSerial_++;
        serial = s;
    }
    if (isUiThread()) applyTimer(&timer, serial);
    else post([this, t = &timer, serial] { applyTimer(t, serial); });
}

void QtLoop::timerRemoved(Timer& timer) {
    std::uint64_t serial = 0;
    {
        std::lock_guard guard(lock_);
        auto it = timers_.find(&timer);
        if (it == timers_.end()) return;
        serial = it->second;
        timers_.erase(it);
    }
    if (isUiThread()) dropTimer(serial);
    else post([this, serial] { dropTimer(serial); });
}

bool QtLoop::registered(Timer* timer, std::uint64_t serial) {
    std::lock_guard guard(lock_);
    auto it = timers_.find(timer);
    return it != timers_.end() && it->second == serial;
}

void QtLoop::applyTimer(Timer* timer, std::uint64_t serial) {
    std::uint32_t interval;
    {
        // While registered the timer is alive: its destructor unregisters under this lock first.
        std::lock_guard guard(lock_);
        auto it = timers_.find(timer);
        if (it == timers_.end() || it->second != serial) return;
        interval = timer->interval();
    }
    if (!context_) return;  // closed
    auto it = qtimers_.find(serial);
    if (interval == 0) {
        if (it != qtimers_.end()) it->second->stop();
        return;
    }
    tickDue_[serial] = StallProbe::Clock::now() + std::chrono::milliseconds(interval);
    if (it == qtimers_.end()) {
        auto* q = new QTimer(context_.get());
        QObject::connect(q, &QTimer::timeout, context_.get(), [this, timer, serial] { tickTimer(timer, serial); });
        it = qtimers_.emplace(serial, q).first;
    }
    it->second->start(static_cast<int>(std::min<std::uint32_t>(interval, INT32_MAX)));
}

void QtLoop::tickTimer(Timer* timer, std::uint64_t serial) {
    // Timers die on the UI thread with their windows, so one still registered here
    // stays alive for its tick.
    if (!registered(timer, serial)) return;
    StallProbe* probe = stallProbe();
    StallProbe::Label what;
    if (probe) {
        what = StallProbe::Label{"tick", timer->name()};
        // Qt may move a coarse timer's tick by up to a twentieth of its interval: that is no stall.
        auto interval = std::chrono::milliseconds(timer->interval());
        auto& due = tickDue_[serial];
        probe->started(due + interval / 20, what);
        due = StallProbe::Clock::now() + interval;
    }
    StallProbe::Work work(probe, what);
    runTask([timer] { timer->tick(); });
}

void QtLoop::dropTimer(std::uint64_t serial) {
    auto it = qtimers_.find(serial);
    if (it == qtimers_.end()) return;
    it->second->stop();
    // Later, not now: the timer may be removed from inside its own tick.
    it->second->deleteLater();
    qtimers_.erase(it);
    tickDue_.erase(serial);
}

}  // namespace vd::ui
