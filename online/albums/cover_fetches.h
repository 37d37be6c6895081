// The album chart's work off the connection's worker: building the chart and
// fetching its covers, on at most a setting's number of threads. Threads start
// through hooks::spawn when work arrives and end when none is left. A newer
// chart drops the covers an older one still has waiting, and a running job
// asks `current` between two pictures. Must outlive its last job.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace vd::online {

class CoverFetches {
public:
    // A newer chart: every cover job of an older one is dropped.
    std::uint64_t newChart();
    bool current(std::uint64_t chart) const;
    // A job of this chart; it is dropped unless the chart is still the newest
    // when a thread comes to it.
    void post(std::uint64_t chart, std::function<void()> job);
    // A job that runs whatever chart comes after it.
    void postAlways(std::function<void()> job);
    // Threads running now.
    int threads() const;

private:
    static constexpr std::uint64_t kAlways = 0;
    void add(std::uint64_t chart, std::function<void()> job);
    void run();

    mutable std::mutex lock_;
    std::deque<std::pair<std::uint64_t, std::function<void()>>> jobs_;
    std::uint64_t chart_ = 0;
    int running_ = 0;
};

}  // namespace vd::online
