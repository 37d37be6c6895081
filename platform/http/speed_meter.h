// Bytes per second over about the last two seconds, from samples the engine's
// thread takes while a transfer runs; read from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vd::http {

class SpeedMeter {
public:
    using Clock = std::chrono::steady_clock;

    void restart(std::int64_t bytes, Clock::time_point now = Clock::now()) {
        std::lock_guard hold(lock_);
        samples_.clear();
        samples_.push_back({now, bytes});
    }
    void sample(std::int64_t bytes, Clock::time_point now = Clock::now()) {
        std::lock_guard hold(lock_);
        samples_.push_back({now, bytes});
        // Keep one sample at least a window old, to measure across the whole window.
        while (samples_.size() > 2 && now - samples_[1].at >= kWindow) samples_.pop_front();
    }
    // 0 until two samples lie apart.
    std::int64_t bytesPerSecond() const {
        std::lock_guard hold(lock_);
        if (samples_.size() < 2) return 0;
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(last.at - first.at).count();
        if (us <= 0 || last.bytes <= first.bytes) return 0;
        return static_cast<std::int64_t>(static_cast<double>(last.bytes - first.bytes) * 1e6 / static_cast<double>(us));
    }

    static constexpr std::chrono::milliseconds kWindow{2000};

private:
    struct Sample {
        Clock::time_point at;
        std::int64_t bytes;
    };
    mutable std::mutex lock_;
    std::deque<Sample> samples_;
};

}  // namespace vd::http
