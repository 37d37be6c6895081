/*
 * Tells any UI loop when a timer's interval changes or the timer goes away.
 */
#include "platform/ui/controls/timer.h"

#include "platform/ui/loop.h"

namespace vd::ui {

Timer::~Timer() {
    if (hasLoop()) loop().timerRemoved(*this);
}

void Timer::setInterval(std::uint32_t ms) {
    interval_.store(ms);
    if (hasLoop()) loop().timerChanged(*this);
}

}  // namespace vd::ui
