/*
 * Holds the movie control behind a mutex and forwards the movie, full-screen, variable and
 * function requests to it. Each forwarding method copies the shared pointer under the lock and
 * makes its call after the lock is released, so a control that is replaced meanwhile stays alive
 * until the call returns.
 */
#include "player/media/flash_host.h"

#include <utility>

namespace vd {

// Each successful call attaches a fresh control, replacing any earlier one.
bool FlashHost::create(ui::Window* parent, int left, int top, int width, int height) {
    if (parent) parentWindow_ = parent;
    if (!parentWindow_) return false;
    hostWindow_ = HostWindow{true, ui::Rect{left, top, width, height}};
    attachControl(std::make_shared<flash::FlashControl>());
    return true;
}

// The stored rectangle changes even before create; the host area's rectangle changes only once it
// exists.
void FlashHost::move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (hostWindow_.exists) hostWindow_.rect = ui::Rect{left, top, width, height};
}

void FlashHost::setVariable(const std::string& name, const std::string& value) {
    if (auto c = control()) c->setVariable(name, value);
}

std::string FlashHost::variableText(const std::string&) { return {}; }

// previous is destroyed after guard, so an old control's last release happens outside the lock.
void FlashHost::attachControl(std::shared_ptr<flash::FlashControl> control) {
    std::shared_ptr<flash::FlashControl> previous;  // let go of after the unlock
    std::lock_guard guard(lock_);
    previous = std::exchange(flashControl_, std::move(control));
}

std::shared_ptr<flash::FlashControl> FlashHost::control() const {
    std::lock_guard guard(lock_);
    return flashControl_;
}

void FlashHost::releaseControl() { attachControl(nullptr); }

void FlashHost::setMovie(const std::string& movie) {
    if (auto c = control()) c->setMovie(movie);
}

void FlashHost::setAllowFullScreen(const std::string& allow) {
    if (auto c = control()) c->setAllowFullScreen(allow);
}

// Without a control, the reply is empty.
std::string FlashHost::callFunction(const std::string& request) {
    auto c = control();
    return c ? c->callFunction(request) : std::string();
}

}  // namespace vd
