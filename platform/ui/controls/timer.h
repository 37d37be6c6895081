// A window timer: interval in milliseconds, 0 is off, and every timer starts off.
// Ticks run on the UI thread.
#pragma once

#include "platform/ui/controls/basic_control.h"

#include <atomic>
#include <functional>

namespace vd::ui {

struct TimerState {};

class Timer : public BasicControl<Timer, TimerState, ControlKind::Timer> {
public:
    Timer(Window& w, std::string name) : BasicControl(w, std::move(name), Rect{}) {}
    Timer(Window& w, std::string name, Rect) : Timer(w, std::move(name)) {}
    ~Timer() override;

    std::uint32_t interval() const { return interval_.load(); }
    // Any thread; 0 stops the timer. Setting an interval starts counting afresh.
    void setInterval(std::uint32_t ms);

    std::function<void()> onTick;
    void tick() {
        if (interval_.load() != 0 && onTick) onTick();
    }
    void copyHandlersFrom(const Timer& o) { onTick = o.onTick; }

private:
    std::atomic<std::uint32_t> interval_{0};
};

}  // namespace vd::ui
