// Work that must run one task at a time, in the order it was posted, off the
// calling thread. A worker is started through hooks::spawn when work arrives
// and ends when the queue is empty. The queue must outlive its last task.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace vd {

class SerialQueue {
public:
    // Any thread; returns at once.
    void post(std::function<void()> task);
    // True while a task waits or runs.
    bool busy() const;

private:
    void drain();

    mutable std::mutex lock_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;
};

}  // namespace vd
