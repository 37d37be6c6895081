// A lock that a worker may hold while it waits for the UI thread (a modal box
// asked from a worker waits for the UI thread). The UI thread must therefore
// never wait for it: that would be a deadlock. Debug builds report every
// blocking take of such a lock on the UI thread, whether or not it would have
// blocked this time.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace vd::ui {

class WorkerLock {
public:
    explicit WorkerLock(std::string name) : name_(std::move(name)) {}
    WorkerLock(const WorkerLock&) = delete;
    WorkerLock& operator=(const WorkerLock&) = delete;

    // Re-entrant, as every lock of the player.
    void lock();
    bool try_lock();
    void unlock() { mutex_.unlock(); }
    const std::string& name() const { return name_; }

private:
    void checkNotOnUiThread() const;

    std::string name_;
    std::recursive_mutex mutex_;
};

// What a debug build does when the UI thread takes a WorkerLock: by default it
// prints the lock's name and aborts. Tests install their own; nullptr restores it.
using UiWaitReporter = std::function<void(const std::string& lockName)>;
void setUiWaitReporter(UiWaitReporter reporter);

}  // namespace vd::ui
