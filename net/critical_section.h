// The program's lock: re-entrant, so a thread that holds it may enter it again
// and must leave it as often as it entered.
#pragma once

#include <atomic>
#include <mutex>

namespace vd::net {

class CriticalSection {
public:
    CriticalSection() { create(); }
    ~CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Makes the lock, or replaces the one there; returns its new handle.
    int create();
    // Forgets the lock; true, also when there was none. Entering afterwards still
    // excludes other threads, so a late user never runs unguarded.
    bool close();
    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }
    // Enters only if no other thread holds the lock; true when it entered.
    bool tryEnter() { return mutex_.try_lock(); }

    // Names the lock; 0 once closed. Handles are never reused.
    int handle() const { return handle_.load(); }

private:
    std::recursive_mutex mutex_;
    std::atomic<int> handle_{0};
};

// Holds a CriticalSection for a scope; may let go and take it again inside it.
class SectionHold {
public:
    explicit SectionHold(CriticalSection& section) : section_(section) { section_.enter(); }
    ~SectionHold() {
        if (held_) section_.leave();
    }
    SectionHold(const SectionHold&) = delete;
    SectionHold& operator=(const SectionHold&) = delete;

    void leave() {
        section_.leave();
        held_ = false;
    }
    void enter() {
        section_.enter();
        held_ = true;
    }

private:
    CriticalSection& section_;
    bool held_ = true;
};

}  // namespace vd::net
