// Short animations on the UI loop: steps a fixed interval apart, each a loop
// task of its own, so the view refreshes between one step and the next.
#pragma once

#include <cstdint>
#include <functional>

namespace vd::ui {

// Runs step(0) .. step(count - 1) on the UI thread: the first at the loop's next
// turn, each further one intervalMs after the one before. A step that returns
// false ends the run. Any thread; returns at once.
void runTimedSteps(int count, std::uint32_t intervalMs, std::function<bool(int index)> step);

}  // namespace vd::ui
