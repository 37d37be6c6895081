/*
 * Every wait reported by started, finished, record or a Work goes into one list under a mutex, and
 * beside it a short list keeps the longest named waits, longest first, one per name. figures
 * copies both under the lock, then finds the longest wait and the 99th percentile outside it. Work
 * instances nest through a thread-local pointer, so describe renames only the innermost running
 * one.
 */
#include "platform/ui/stall_probe.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vd::ui {

namespace {

// How many named stalls are kept.
constexpr std::size_t kWorst = 6;

// Falls back to the raw mangled name when demangling fails; the buffer the ABI call allocates is
// released with free.
std::string demangled(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(type.name());
}

}  // namespace

thread_local StallProbe::Work* StallProbe::Work::running_ = nullptr;

void StallProbe::started(Clock::time_point due, const Label& what) {
    // Work started before its due time counts as zero wait, not a negative one.
    add(std::max(Clock::now() - due, Clock::duration::zero()), what, "waited: ");
}

void StallProbe::finished(Clock::time_point begin, const Label& what) { add(Clock::now() - begin, what, ""); }

void StallProbe::record(Clock::duration wait, const Label& what) { add(wait, what, ""); }

void StallProbe::add(Clock::duration wait, const Label& what, std::string_view prefix) {
    std::lock_guard guard(lock_);
    waits_.push_back(wait);
    // A full list whose shortest entry is at least as long drops this wait unnamed, before any
    // text is built.
    if (worst_.size() == kWorst && wait <= worst_.back().took) return;
    // Named only when it is among the longest: naming a lambda costs a demangling.
    std::string text = describe(what, prefix);
    auto same = std::find_if(worst_.begin(), worst_.end(), [&](const Named& n) { return n.what == text; });
    if (same != worst_.end()) {
        // An equal or longer entry under the same name stays, so each name appears once with its
        // longest wait.
        if (same->took >= wait) return;
        worst_.erase(same);
    }
    auto at = std::find_if(worst_.begin(), worst_.end(), [&](const Named& n) { return n.took < wait; });
    worst_.insert(at, Named{wait, std::move(text)});
    if (worst_.size() > kWorst) worst_.pop_back();
}

std::string StallProbe::describe(const Label& what, std::string_view prefix) {
    std::string text(prefix);
    text += what.kind.empty() ? std::string_view("work") : what.kind;
    if (!what.name.empty()) text += " " + what.name;
    if (what.type && *what.type != typeid(void)) text += " " + demangled(*what.type);
    return text;
}

StallProbe::Figures StallProbe::figures() const {
    std::vector<Clock::duration> waits;
    Figures f;
    {
        std::lock_guard guard(lock_);
        waits = waits_;
        f.worst = worst_;
    }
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
    worst_.clear();
}

}  // namespace vd::ui
