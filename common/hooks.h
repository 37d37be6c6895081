// The few things tests must be able to replace: the clock, sleeping, starting
// one-shot threads and ending the process; and the loops' pass counts they watch.
#pragma once

#include "common/datetime.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

namespace vd::hooks {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime localNow() = 0;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual std::uint32_t tickMs() = 0;
    virtual void sleepMs(std::uint32_t ms) = 0;
};

// The clock in use; the system clock unless a test installed another.
Clock& clock();
// Installs a clock (nullptr goes back to the system clock). The clock must outlive its use.
void setClock(Clock* clock);

inline DateTime localNow() { return clock().localNow(); }
inline std::uint32_t tickMs() { return clock().tickMs(); }
inline void sleepMs(std::uint32_t ms) { clock().sleepMs(ms); }

// Starts a one-shot thread that nobody joins. Tests may run the task another way.
void spawn(std::function<void()> task);
using Spawner = std::function<void(std::function<void()>)>;
// nullptr goes back to detached threads.
void setSpawner(Spawner spawner);

// Counts the passes of a worker's loop. A test that must show that something did
// not happen waits until the loop has gone round after the moment it would have
// happened, and only then looks. Costs one atomic increment a pass.
class PassCounter {
public:
    // What the pass did is seen by whoever reads the count it made.
    void pass() { count_.fetch_add(1, std::memory_order_release); }
    std::uint64_t count() const { return count_.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> count_{0};
};

enum class ExitKind {
    Orderly,    // the platform's end-program operation: exit handlers run
    Immediate,  // nothing else runs
};

// Thrown when a test's exit hook returns, so that the caller still never goes on.
// It says what ended the program, so a test that did not expect it can tell.
struct ProcessExit : std::exception {
    ProcessExit(ExitKind k, int c) : kind(k), code(c) {}
    const char* what() const noexcept override {
        return kind == ExitKind::Orderly ? "the program ended (orderly end)" : "the program ended at once";
    }
    ExitKind kind;
    int code;
};

// Runs the orderly-end handler (once), then ends the process with its exit handlers.
[[noreturn]] void endProgram(int code);
[[noreturn]] void exitImmediately(int code);
using ExitHook = std::function<void(ExitKind, int code)>;
// nullptr goes back to really ending the process.
void setExitHook(ExitHook hook);

// What an orderly end does before the process goes: the program's own tear-down.
// It runs at most once, on the thread that calls endProgram; nullptr removes it.
void setOrderlyEnd(std::function<void()> handler);
// Runs the orderly-end handler now unless it ran already: a program whose loop
// ended without endProgram still tears down.
void runOrderlyEnd();

}  // namespace vd::hooks
