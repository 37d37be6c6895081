// How long the UI thread keeps what is due waiting. A loop with a probe
// installed (tests, benchmarks) reports each piece of its work: how late a
// posted task, a timer tick or a delayed task started after it was due, and
// how long one piece of work held the thread (what anything due as it began
// waited). None is installed in the programs.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <vector>

namespace vd::ui {

class StallProbe {
public:
    using Clock = std::chrono::steady_clock;

    // Work that was due at `due` starts now.
    void started(Clock::time_point due);
    // One piece of work that began at `begin` ends now.
    void finished(Clock::time_point begin);
    void record(Clock::duration wait);

    struct Figures {
        std::size_t samples = 0;
        Clock::duration longest{};
        Clock::duration p99{};
    };
    Figures figures() const;
    void clear();

    // Reports one piece of work from its construction to its end.
    class Work {
    public:
        explicit Work(StallProbe* probe) : probe_(probe), begin_(probe ? Clock::now() : Clock::time_point()) {}
        ~Work() {
            if (probe_) probe_->finished(begin_);
        }
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

    private:
        StallProbe* probe_;
        Clock::time_point begin_;
    };

private:
    mutable std::mutex lock_;
    std::vector<Clock::duration> waits_;
};

}  // namespace vd::ui
