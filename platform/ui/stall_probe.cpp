#include "platform/ui/stall_probe.h"

#include <algorithm>

namespace vd::ui {

void StallProbe::started(Clock::time_point due) { record(std::max(Clock::now() - due, Clock::duration::zero())); }

void StallProbe::finished(Clock::time_point begin) { record(Clock::now() - begin); }

void StallProbe::record(Clock::duration wait) {
    std::lock_guard guard(lock_);
    waits_.push_back(wait);
}

StallProbe::Figures StallProbe::figures() const {
    std::vector<Clock::duration> waits;
    {
        std::lock_guard guard(lock_);
        waits = waits_;
    }
    Figures f;
    f.samples = waits.size();
    if (waits.empty()) return f;
    f.longest = *std::max_element(waits.begin(), waits.end());
    // The smallest wait that at least 99 in 100 samples do not exceed.
    std::size_t rank = (waits.size() * 99 + 99) / 100 - 1;
    std::nth_element(waits.begin(), waits.begin() + static_cast<std::ptrdiff_t>(rank), waits.end());
    f.p99 = waits[rank];
    return f;
}

void StallProbe::clear() {
    std::lock_guard guard(lock_);
    waits_.clear();
}

}  // namespace vd::ui
