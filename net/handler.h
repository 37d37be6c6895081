// A handler of the module's events that bring something with them (arrived
// bytes, a frame): it is called with the event's integers and then what came.
// A handler of the integers alone fits as well and simply reads nothing of it,
// so a plain function of the integers can still be given.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace vd::net {

template <typename Integers, typename Brought>
class Handler;

template <typename... Integers, typename Brought>
class Handler<void(Integers...), Brought> {
public:
    Handler() = default;
    Handler(std::nullptr_t) {}

    template <typename F>
    requires std::invocable<F&, Integers..., Brought> Handler(F f) : call_(std::move(f)) {}

    template <typename F>
    requires(std::invocable<F&, Integers...> && !std::invocable<F&, Integers..., Brought>) Handler(F f) {
        if constexpr (std::is_pointer_v<F>) {
            if (!f) return;
        }
        call_ = [f = std::move(f)](Integers... integers, Brought) mutable { f(integers...); };
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(Integers... integers, Brought brought) const { call_(integers..., brought); }

private:
    std::function<void(Integers..., Brought)> call_;
};

}  // namespace vd::net
