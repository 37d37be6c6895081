// Records what the module's callbacks were called with, from whatever thread,
// and lets a test wait for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

struct CallbackEvent {
    enum Kind { Close, Receive, Text, Fields };
    CallbackEvent(Kind kind, int session, int param, std::string bytes = {}, std::vector<std::string> fields = {})
        : kind(kind), session(session), param(param), bytes(std::move(bytes)), fields(std::move(fields)) {}

    Kind kind;
    int session = 0;
    int param = 0;
    std::thread::id thread;  // filled in by the log
    std::string bytes;
    std::vector<std::string> fields;
};

class CallbackLog {
public:
    void add(CallbackEvent event) {
        event.thread = std::this_thread::get_id();
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }

    // Waits until at least n events of the kind have come in.
    bool waitFor(CallbackEvent::Kind kind, std::size_t n, int timeoutMs = 10000) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                 [&] { return countLocked(kind) >= n; });
    }

    std::size_t count(CallbackEvent::Kind kind) {
        std::lock_guard guard(lock_);
        return countLocked(kind);
    }

    std::vector<CallbackEvent> of(CallbackEvent::Kind kind) {
        std::lock_guard guard(lock_);
        std::vector<CallbackEvent> found;
        for (const auto& e : events_)
            if (e.kind == kind) found.push_back(e);
        return found;
    }

    void clear() {
        std::lock_guard guard(lock_);
        events_.clear();
    }

private:
    std::size_t countLocked(CallbackEvent::Kind kind) const {
        std::size_t n = 0;
        for (const auto& e : events_) n += e.kind == kind;
        return n;
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<CallbackEvent> events_;
};

inline CallbackLog& callbackLog() {
    static CallbackLog log;
    return log;
}

}  // namespace vd::test
