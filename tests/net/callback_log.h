// Records what the module's callbacks were called with, from whatever thread,
// and lets a test wait for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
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

// Events of any kind that has a `kind` and a `thread`, recorded from any thread.
template <typename Event>
class EventLog {
public:
    void add(Event event) {
        event.thread = std::this_thread::get_id();
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }

    // Waits until at least n events of the kind have come in.
    bool waitFor(typename Event::Kind kind, std::size_t n, int timeoutMs = 10000) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return countLocked(kind) >= n; });
    }

    std::size_t count(typename Event::Kind kind) {
        std::lock_guard guard(lock_);
        return countLocked(kind);
    }

    std::vector<Event> of(typename Event::Kind kind) {
        std::lock_guard guard(lock_);
        std::vector<Event> found;
        for (const auto& e : events_)
            if (e.kind == kind) found.push_back(e);
        return found;
    }

    std::vector<Event> all() {
        std::lock_guard guard(lock_);
        return events_;
    }

    void clear() {
        std::lock_guard guard(lock_);
        events_.clear();
    }

private:
    std::size_t countLocked(typename Event::Kind kind) const {
        std::size_t n = 0;
        for (const auto& e : events_) n += e.kind == kind;
        return n;
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

using CallbackLog = EventLog<CallbackEvent>;

inline CallbackLog& callbackLog() {
    static CallbackLog log;
    return log;
}

// Handlers that only record what they are handed.
inline void recordClose(int session, int param) { callbackLog().add({CallbackEvent::Close, session, param}); }
inline void recordReceive(int session, int param, std::string_view bytes) {
    callbackLog().add({CallbackEvent::Receive, session, param, std::string(bytes)});
}
inline void recordText(int session, int param, std::string_view text) {
    callbackLog().add({CallbackEvent::Text, session, param, std::string(text)});
}

}  // namespace vd::test
