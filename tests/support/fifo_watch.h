// A FIFO whose other end nobody opens, to show that a call that meets it
// returns instead of waiting for a writer. A call still waiting after the
// bound is let go (a writer comes and goes at once) so the test can end, and
// the watch remembers that it had to.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd::test {

class FifoWatch {
public:
    explicit FifoWatch(std::string path, std::chrono::milliseconds bound = std::chrono::seconds(5))
        : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        EXPECT_TRUE(made_) << path_;
        watcher_ = std::thread([this, bound] {
            std::unique_lock guard(lock_);
            if (changed_.wait_for(guard, bound, [&] { return stopped_; })) return;
            released_ = true;
            while (!stopped_) {
                // Opens only while a reader waits in its open.
                int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
                changed_.wait_for(guard, std::chrono::milliseconds(10), [&] { return stopped_; });
            }
        });
    }
    ~FifoWatch() { stop(); }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    const std::string& path() const { return path_; }

    // True when every call so far returned within the bound; ends the watch.
    bool neverWaitedOn() {
        stop();
        return made_ && !released_;
    }

private:
    void stop() {
        {
            std::lock_guard guard(lock_);
            stopped_ = true;
        }
        changed_.notify_all();
        if (watcher_.joinable()) watcher_.join();
    }

    std::string path_;
    bool made_ = false;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stopped_ = false;
    bool released_ = false;
    std::thread watcher_;
};

}  // namespace vd::test
