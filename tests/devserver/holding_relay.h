// A TCP relay in front of a port of 127.0.0.1 that stops passing the answer on
// after a number of bytes until released, so that a test can pause a transfer
// part-way, and that keeps what went each way.
#pragma once

#include "tests/devserver/frame_client.h"
#include "tests/support/loopback_listener.h"

#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace vd::test {

// Each accepted connection gets its own relay() call, and all of them share lock_, the hold limit,
// the holding_ flag and the two record vectors, so a single release() lets every connection go on.
class HoldingRelay {
public:
    // listener_ is declared last, so target_, holdAfter_ and the vectors are set up before any
    // accepted connection can reach relay().
    HoldingRelay(int targetPort, std::size_t holdAfter)
        : target_(targetPort), holdAfter_(holdAfter), listener_([this](int client) { relay(client); }) {}
    ~HoldingRelay() {
        // Each relay loop checks stopping_ on every turn, and a turn waits in poll at most 20 ms.
        stopping_ = true;
        listener_.stop();
    }

    int port() const { return listener_.port(); }
    // Returns false if no connection reached the limit within 10 seconds; holding_ is never reset,
    // so once one connection has held, later calls return true at once.
    bool waitForHold() {
        std::unique_lock hold(lock_);
        return changed_.wait_for(hold, std::chrono::seconds(10), [&] { return holding_; });
    }
    void release() {
        std::lock_guard hold(lock_);
        // With the limit at its maximum, passed can no longer reach it, so held loops poll
        // upstream again on their next turn.
        holdAfter_ = std::numeric_limits<std::size_t>::max();
    }
    // What each connection sent, and what it was answered, in order.
    std::vector<std::string> requests() {
        std::lock_guard hold(lock_);
        return requests_;
    }
    std::vector<std::string> answers() {
        std::lock_guard hold(lock_);
        return answers_;
    }

private:
    void relay(int client) {
        const int upstream = connectFrom(nullptr, target_);
        if (upstream < 0) return;
        // The slot is taken under the lock, so connections that start together get different
        // indexes into requests_ and answers_.
        std::size_t index = 0;
        {
            std::lock_guard hold(lock_);
            index = requests_.size();
            requests_.emplace_back();
            answers_.emplace_back();
        }
        char buffer[16384];
        while (!stopping_) {
            std::size_t passed = 0;
            {
                std::lock_guard hold(lock_);
                passed = answers_[index].size();
            }
            // With holdAfter 100 and 100 bytes already passed, upstream is left out of the poll
            // and its bytes wait unread.
            const bool held = passed >= holdAfter();
            if (held) {
                std::lock_guard hold(lock_);
                holding_ = true;
                changed_.notify_all();
            }
            pollfd p[2] = {{client, POLLIN, 0}, {upstream, static_cast<short>(held ? 0 : POLLIN), 0}};
            // The short timeout makes the loop look at stopping_ and the limit again even when
            // neither side sends anything.
            if (::poll(p, 2, 20) <= 0) continue;
            if (p[0].revents) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                std::lock_guard hold(lock_);
                requests_[index].append(buffer, static_cast<std::size_t>(n));
                if (!sendAll(upstream, std::string_view(buffer, static_cast<std::size_t>(n)))) break;
            }
            if (p[1].revents) {
                // Caps the read so answers never go past the limit: with limit 100 and 60 passed,
                // at most 40 bytes are read.
                const std::size_t room = holdAfter() - passed;
                const ssize_t n = ::recv(upstream, buffer, std::min(sizeof buffer, room), 0);
                if (n <= 0) break;
                {
                    std::lock_guard hold(lock_);
                    answers_[index].append(buffer, static_cast<std::size_t>(n));
                }
                if (!sendAll(client, std::string_view(buffer, static_cast<std::size_t>(n)))) break;
            }
        }
        ::close(upstream);
    }
    std::size_t holdAfter() {
        std::lock_guard hold(lock_);
        return holdAfter_;
    }

    const int target_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::size_t holdAfter_;
    bool holding_ = false;
    std::vector<std::string> requests_;
    std::vector<std::string> answers_;
    std::atomic<bool> stopping_{false};
    LoopbackListener listener_;  // last: its threads go before the rest
};

}  // namespace vd::test
