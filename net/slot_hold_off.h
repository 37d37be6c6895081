// When a released slot of the module's fixed tables may be taken again.
#pragma once

#include "common/datetime.h"

namespace vd::net {

// More than holdSeconds whole seconds since the slot last changed, or the clock
// was set back. A slot never used (the zero date) may always be taken.
inline bool holdOffPassed(const DateTime& lastChange, const DateTime& now, int holdSeconds) {
    if (lastChange == DateTime{}) return true;
    long long s = secondsBetween(lastChange, now);
    return s > holdSeconds || s < 0;
}

}  // namespace vd::net
