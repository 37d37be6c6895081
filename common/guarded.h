// A value shared between threads behind its own short lock: read as a copy,
// changed in one locked step. Never wait for anything inside `update`.
#pragma once

#include <mutex>
#include <utility>

namespace vd {

template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard guard(lock_);
        return value_;
    }
    void set(T value) {
        std::lock_guard guard(lock_);
        value_ = std::move(value);
    }
    template <typename F>
    auto update(F&& f) {
        std::lock_guard guard(lock_);
        return f(value_);
    }
    template <typename F>
    auto read(F&& f) const {
        std::lock_guard guard(lock_);
        return f(static_cast<const T&>(value_));
    }

private:
    mutable std::mutex lock_;
    T value_{};
};

}  // namespace vd
