// How long the UI thread keeps what is due waiting. A loop with a probe
// installed (tests, benchmarks) reports each piece of its work: how late a
// posted task, a timer tick or a delayed task started after it was due, and
// how long one piece of work held the thread (what anything due as it began
// waited). The longest few are kept with the name of the work, so a stall can
// be traced to its handler. None is installed in the programs.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace vd::ui {

// What ran on the UI thread: a kind ("task", "tick", "input") and a name, or the
// type of a task's callable (a lambda's type names the function that wrote it).
struct StallLabel {
    std::string_view kind;
    std::string name;
    const std::type_info* type = nullptr;
};

class StallProbe {
public:
    using Clock = std::chrono::steady_clock;

    using Label = StallLabel;
    static Label taskLabel(std::string_view kind, const std::function<void()>& task) {
        return Label{kind, {}, &task.target_type()};
    }

    // Work that was due at `due` starts now.
    void started(Clock::time_point due, const Label& what = {});
    // One piece of work that began at `begin` ends now.
    void finished(Clock::time_point begin, const Label& what = {});
    void record(Clock::duration wait, const Label& what = {});

    struct Named {
        Clock::duration took{};
        std::string what;
    };
    struct Figures {
        std::size_t samples = 0;
        Clock::duration longest{};
        Clock::duration p99{};
        // The longest stalls, longest first, one per name.
        std::vector<Named> worst;
    };
    Figures figures() const;
    void clear();

    // Reports one piece of work from its construction to its end.
    class Work {
    public:
        explicit Work(StallProbe* probe, Label what = {})
            : probe_(probe), what_(std::move(what)), begin_(probe ? Clock::now() : Clock::time_point()) {
            if (probe_) {
                outer_ = running_;
                running_ = this;
            }
        }
        ~Work() {
            if (!probe_) return;
            running_ = outer_;
            probe_->finished(begin_, what_);
        }
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;

        // Names the work this thread runs for a probe, when one measures it: for
        // work whose callable is a generic one (a view's refresh names its control).
        template <typename Name>
        static void describe(std::string_view kind, Name name) {
            if (running_) running_->what_ = Label{kind, std::string(name()), nullptr};
        }

    private:
        static thread_local Work* running_;
        StallProbe* probe_;
        Label what_;
        Clock::time_point begin_;
        Work* outer_ = nullptr;
    };

private:
    static std::string describe(const Label& what, std::string_view prefix);
    void add(Clock::duration wait, const Label& what, std::string_view prefix);

    mutable std::mutex lock_;
    std::vector<Clock::duration> waits_;
    std::vector<Named> worst_;
};

}  // namespace vd::ui
