/*
 * Runs posted tasks one by one on a single spawned worker, which drains the queue and stops once
 * it is empty.
 */
#include "common/serial_queue.h"

#include "common/hooks.h"

namespace vd {

void SerialQueue::post(std::function<void()> task) {
    bool start;
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
        // Only a post that finds no worker starts one; the flag changes under the lock, so two
        // posts never both spawn.
        start = !running_;
        running_ = true;
    }
    if (start) hooks::spawn([this] { drain(); });
}

bool SerialQueue::busy() const {
    std::lock_guard guard(lock_);
    return running_;
}

void SerialQueue::drain() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard guard(lock_);
            if (tasks_.empty()) {
                running_ = false;
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

}  // namespace vd
