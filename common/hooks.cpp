/*
 * Holds the hooks tests replace. The clock sits in an atomic pointer that falls back to a system
 * clock that is never freed. The spawner, exit hook and orderly-end handler sit behind one mutex
 * that is never freed. Each of those hooks is copied under the lock and called after it is
 * released, so a hook may change hooks without deadlock. leave ends the process unless a test's
 * exit hook is set; in that case the hook runs and ProcessExit is thrown, so the caller still
 * never continues.
 */
#include "common/hooks.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace vd::hooks {
namespace {

class SystemClock final : public Clock {
public:
    DateTime localNow() override {
        std::time_t now = std::time(nullptr);
        std::tm parts{};
        // localtime_r fills the caller's struct instead of a shared one. tm_year counts from 1900
        // and tm_mon from 0.
        localtime_r(&now, &parts);
        return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                        parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    }
    std::uint32_t tickMs() override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        // Truncating to 32 bits makes the tick wrap about every 49.7 days, as the Clock contract
        // allows.
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    void sleepMs(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Never destroyed: threads that nobody joins may still read the clock while exit() runs.
Clock& systemClock() {
    static Clock& clock = *new SystemClock;
    return clock;
}
// clock() reads this without a lock. setClock is a plain store and does not wait for callers still
// using the previous clock.
std::atomic<Clock*> currentClock{nullptr};  // null: the system clock

// Never destroyed either: a thread that nobody joins may start a thread or end
// the program while exit() runs.
std::mutex& hookLock = *new std::mutex;
Spawner& currentSpawner = *new Spawner;
ExitHook& currentExitHook = *new ExitHook;
std::function<void()>& orderlyEnd = *new std::function<void()>;

template <typename Hook>
Hook copyOf(const Hook& hook) {
    std::lock_guard guard(hookLock);
    // The copy is returned, so the hook runs after the lock is released.
    return hook;
}

[[noreturn]] void leave(ExitKind kind, int code) {
    if (ExitHook hook = copyOf(currentExitHook)) {
        hook(kind, code);
        // The throw keeps the function from returning when the test's hook returns.
        throw ProcessExit{kind, code};
    }
    // _exit skips exit handlers and stdio flushing; std::exit runs them.
    if (kind == ExitKind::Immediate) ::_exit(code);
    std::exit(code);
}

}  // namespace

Clock& clock() {
    Clock* installed = currentClock.load();
    return installed ? *installed : systemClock();
}

void setClock(Clock* clock) { currentClock.store(clock); }

void spawn(std::function<void()> task) {
    if (Spawner spawner = copyOf(currentSpawner)) {
        spawner(std::move(task));
        return;
    }
    // The thread is detached, so the task must not refer to anything that may be destroyed before
    // it finishes.
    std::thread(std::move(task)).detach();
}

void setSpawner(Spawner spawner) {
    std::lock_guard guard(hookLock);
    currentSpawner = std::move(spawner);
}

void runOrderlyEnd() {
    std::function<void()> handler;
    {
        std::lock_guard guard(hookLock);
        // Swapping leaves the stored handler empty, so any later or concurrent call finds nothing.
        // This is what keeps it to at most once.
        handler.swap(orderlyEnd);
    }
    if (handler) handler();
}

void endProgram(int code) {
    // The handler runs before the exit hook is consulted, so tests see the tear-down too.
    runOrderlyEnd();
    leave(ExitKind::Orderly, code);
}

void exitImmediately(int code) { leave(ExitKind::Immediate, code); }

void setExitHook(ExitHook hook) {
    std::lock_guard guard(hookLock);
    currentExitHook = std::move(hook);
}

void setOrderlyEnd(std::function<void()> handler) {
    std::lock_guard guard(hookLock);
    orderlyEnd = std::move(handler);
}

}  // namespace vd::hooks
