#include "platform/ui/effects/timed_steps.h"

#include "platform/ui/loop.h"

#include <memory>

namespace vd::ui {
namespace {

struct Run {
    int count;
    std::uint32_t intervalMs;
    std::function<bool(int)> step;
};

void runStep(const std::shared_ptr<Run>& run, int index) {
    if (!run->step(index) || index + 1 >= run->count) return;
    // The next step is scheduled only now, so a slow step never makes two run back to back.
    loop().postAfter(run->intervalMs, [run, index] { runStep(run, index + 1); });
}

}  // namespace

void runTimedSteps(int count, std::uint32_t intervalMs, std::function<bool(int index)> step) {
    if (count < 1) return;
    auto run = std::make_shared<Run>(Run{count, intervalMs, std::move(step)});
    loop().post([run] { runStep(run, 0); });
}

}  // namespace vd::ui
