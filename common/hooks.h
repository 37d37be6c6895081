// The few things tests must be able to replace: the clock, sleeping, starting
// one-shot threads and ending the process.
#pragma once

#include "common/datetime.h"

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
