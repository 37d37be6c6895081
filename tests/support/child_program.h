// A program a test runs as a person would (see spawnIn), in a process group of
// its own and with a run mark of its own: the test waits for it with a bound,
// reads what it said in its log, and ending it also ends whatever it started,
// in its group or not (a detached start, in a session of its own, keeps the
// mark). Neither it nor what it started outlives its object, however the test
// leaves (an assertion, an exception); and it dies with the thread that made
// it (see spawnIn).
#pragma once

#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vd::test {

class ChildProgram {
public:
    ChildProgram(std::vector<std::string> argv, const std::string& folder, const std::vector<std::string>& extra,
                 std::string log)
        : log_(std::move(log)), mark_(newRunMark()), id_(spawnIn(std::move(argv), folder, extra, log_, true, mark_)) {}
    ~ChildProgram() { end(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // Its process id; 0 when it could not be started.
    pid_t id() const { return id_; }
    // The run mark that it and everything it started carry (processesMarked).
    const std::string& mark() const { return mark_; }
    // Whether it has ended; never waits. An ended program stays unreaped until
    // end(), so its process group cannot be taken by another while it is needed.
    bool ended() {
        if (id_ <= 0) return true;
        if (!ended_) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(id_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == id_) {
                ended_ = true;
                exited_ = info.si_code == CLD_EXITED;
                code_ = info.si_status;
            }
        }
        return ended_;
    }
    // Waits until `until` holds or the program has ended, for at most `bound`.
    void waitUntil(const std::function<bool()>& until, std::chrono::milliseconds bound) {
        const auto limit = std::chrono::steady_clock::now() + bound;
        while (!until() && !ended() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Waits for it to end, for at most `bound`; false while it still runs.
    bool waitEnd(std::chrono::milliseconds bound) {
        waitUntil([] { return false; }, bound);
        return ended();
    }
    // Kills its process group (it and whatever it started that is still in the
    // group), then whatever else carries its mark, and reaps it. Once only; the
    // object then names no process.
    void end() {
        if (id_ <= 0) return;
        ::kill(-id_, SIGKILL);
        endMarked(mark_);
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(id_), &info, WEXITED) == 0 && !ended_) {
            ended_ = true;
            exited_ = info.si_code == CLD_EXITED;
            code_ = info.si_status;
        }
        id_ = 0;
    }

    // Once it has ended: whether it ended by itself with status 0.
    bool endedWithStatusZero() const { return endedWithStatus(0); }
    // Once it has ended: whether it ended by itself with status `code`.
    bool endedWithStatus(int code) const { return ended_ && exited_ && code_ == code; }
    // Once it has ended: whether a signal ended it, and which.
    bool endedBySignal(int signal) const { return ended_ && !exited_ && code_ == signal; }
    // How it ended, for a failure message.
    std::string howItEnded() const {
        if (!ended_) return "still running";
        return (exited_ ? "status " : "signal ") + std::to_string(code_);
    }
    // Everything it (and whatever else writes to its log) has said so far.
    std::string said() const { return readAll(log_); }

private:
    std::string log_;
    std::string mark_;
    pid_t id_;
    bool ended_ = false;
    bool exited_ = false;  // by itself, rather than by a signal
    int code_ = 0;         // its exit status or the signal's number
};

}  // namespace vd::test
