// The shape every control kind shares: a state record guarded by the control's
// lock, read as a copy and written with a refresh of the view afterwards.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/window.h"

#include <memory>
#include <mutex>
#include <utility>

namespace vd::ui {

template <class Derived, class StateT, ControlKind Kind>
class BasicControl : public Control {
public:
    using State = StateT;

    BasicControl(Window& window, std::string name, Rect rect, State initial = {})
        : Control(window, Kind, std::move(name), rect), state_(std::move(initial)) {}

    State snapshot() const {
        std::lock_guard guard(lock_);
        return state_;
    }

    std::unique_ptr<Control> copyInto(Window& window) const override {
        auto copy = std::make_unique<Derived>(window, name(), rect());
        copy->copyCommonFrom(*this);
        copy->copyStateFrom(*this);
        copy->copyHandlersFrom(static_cast<const Derived&>(*this));
        return copy;
    }

protected:
    template <class F>
    auto read(F&& f) const {
        std::lock_guard guard(lock_);
        return f(state_);
    }
    template <class F>
    void write(F&& f) {
        {
            std::lock_guard guard(lock_);
            f(state_);
        }
        changed();
    }
    // Like write, but the view is left alone: f says whether what it shows changed,
    // and the caller refreshes it.
    template <class F>
    bool writeQuietly(F&& f) {
        std::lock_guard guard(lock_);
        return f(state_);
    }
    void copyStateFrom(const BasicControl& from) {
        State s = from.snapshot();
        std::lock_guard guard(lock_);
        state_ = std::move(s);
    }
    // Copies share the handlers of their template, as the form's events do.
    void copyHandlersFrom(const Derived&) {}

private:
    template <class, class, ControlKind>
    friend class BasicControl;
    State state_;
};

}  // namespace vd::ui
