// Tab controls, progress bars, sliders, scroll bars and timers.
#pragma once

#include "platform/ui/controls/basic_control.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vd::ui {

struct TabControlState {
    std::vector<std::string> captions;
    int current = 1;  // 1-based page
    int headerHeight = 24;
};

class TabControl : public BasicControl<TabControl, TabControlState, ControlKind::TabControl> {
public:
    TabControl(Window& w, std::string name, Rect r, std::vector<std::string> captions = {})
        : BasicControl(w, std::move(name), r, {std::move(captions)}) {}
    int pageCount() const {
        return read([](const State& s) { return static_cast<int>(s.captions.size()); });
    }
    // Empty for a page that does not exist.
    std::string caption(int page) const {
        return read([&](const State& s) {
            return page >= 1 && page <= static_cast<int>(s.captions.size()) ? s.captions[page - 1] : std::string();
        });
    }
    int current() const {
        return read([](const State& s) { return s.current; });
    }
    void setCurrent(int page) {
        write([&](State& s) {
            if (page >= 1 && page <= static_cast<int>(s.captions.size())) s.current = page;
        });
    }
    int headerHeight() const {
        return read([](const State& s) { return s.headerHeight; });
    }

    std::function<void(int page)> onTabChanged;
    void userChose(int page) {
        setCurrent(page);
        if (onTabChanged) onTabChanged(current());
    }
    void copyHandlersFrom(const TabControl& o) { onTabChanged = o.onTabChanged; }
};

struct RangeState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int mirror = 0;  // a progress bar's second value
    bool operator==(const RangeState&) const = default;
};

// A progress bar, slider or scroll bar: a position between a minimum and a maximum.
template <ControlKind Kind>
class RangeControl : public BasicControl<RangeControl<Kind>, RangeState, Kind> {
    using Base = BasicControl<RangeControl<Kind>, RangeState, Kind>;

public:
    RangeControl(Window& w, std::string name, Rect r, RangeState initial = {}) : Base(w, std::move(name), r, initial) {}
    int minimum() const {
        return this->read([](const RangeState& s) { return s.minimum; });
    }
    int maximum() const {
        return this->read([](const RangeState& s) { return s.maximum; });
    }
    void setRange(int minimum, int maximum) {
        change([&](RangeState& s) {
            s.minimum = minimum;
            s.maximum = std::max(minimum, maximum);
            s.position = std::clamp(s.position, s.minimum, s.maximum);
        });
    }
    void setMaximum(int maximum) { setRange(minimum(), maximum); }
    int position() const {
        return this->read([](const RangeState& s) { return s.position; });
    }
    void setPosition(int p) {
        change([&](RangeState& s) { s.position = std::clamp(p, s.minimum, s.maximum); });
    }
    int mirror() const {
        return this->read([](const RangeState& s) { return s.mirror; });
    }
    void setMirror(int m) {
        change([&](RangeState& s) { s.mirror = m; });
    }

    // The user moved it; the handler runs on the UI thread.
    std::function<void()> onPositionChanged;
    void userMoved(int p) {
        setPosition(p);
        if (onPositionChanged) onPositionChanged();
    }
    void copyHandlersFrom(const RangeControl& o) { onPositionChanged = o.onPositionChanged; }

private:
    // A write that leaves the range as it was refreshes nothing: a timer that
    // writes the same position every second costs the view nothing. The user's
    // moves reach the model as they happen, so the widget shows the model already.
    template <class F>
    void change(F&& f) {
        bool differs = this->writeQuietly([&](RangeState& s) {
            const RangeState before = s;
            f(s);
            return s != before;
        });
        if (differs) this->changed();
    }
};
using ProgressBar = RangeControl<ControlKind::ProgressBar>;
using Slider = RangeControl<ControlKind::Slider>;
using ScrollBar = RangeControl<ControlKind::ScrollBar>;

}  // namespace vd::ui
