/*
 * Keeps the control's members under one mutex and forwards variable writes and external calls to
 * the current FLV player movie. Each forward copies the movie pointer under the lock and calls the
 * movie without it, so a concurrent setMovie cannot destroy a movie that is in use.
 */
#include "platform/flash/flash_control.h"

#include "platform/flash/external_call.h"

#include <utility>

namespace vd::flash {

FlashControl::FlashControl(StreamOpener opener) : opener_(std::move(opener)) {}

void FlashControl::setMovie(const std::string& movie) {
    std::shared_ptr<FlvPlayerMovie> loaded = movie == kFlvPlayerMovie ? FlvPlayerMovie::load(opener_) : nullptr;
    std::shared_ptr<FlvPlayerMovie> unloaded;
    {
        std::lock_guard guard(lock_);
        movieName_ = movie;
        // The old movie is released when `unloaded` leaves scope after the unlock, so any
        // destruction it causes never runs while lock_ is held.
        unloaded = std::exchange(movie_, std::move(loaded));
    }
}

std::string FlashControl::movie() const {
    std::lock_guard guard(lock_);
    return movieName_;
}

void FlashControl::setAllowFullScreen(const std::string& allow) {
    std::lock_guard guard(lock_);
    allowFullScreen_ = allow;
}

std::string FlashControl::allowFullScreen() const {
    std::lock_guard guard(lock_);
    return allowFullScreen_;
}

void FlashControl::setVariable(const std::string& name, const std::string& value) {
    if (auto movie = running()) movie->setVariable(name, value);
}

std::string FlashControl::callFunction(const std::string& request) {
    auto movie = running();
    std::string function = invokedFunction(request);
    if (!movie || function.empty()) return {};
    return movie->call(function).value_or(std::string());
}

std::shared_ptr<FlvPlayerMovie> FlashControl::running() const {
    std::lock_guard guard(lock_);
    return movie_;
}

}  // namespace vd::flash
