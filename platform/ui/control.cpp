/*
 * Keeps each control's state in the object itself rather than in a widget. Setters change a field
 * under lock_ and, only when it really changed, call changed(), which posts one refresh of the
 * attached view through refresh_. The view is attached later on the UI thread with setView. Each
 * control takes a process-wide id from an atomic counter, registers with its window in the
 * constructor and unregisters in the destructor. Focus requests are counted and, when a loop
 * exists, handed to the UI thread.
 */
#include "platform/ui/control.h"

#include "platform/ui/loop.h"
#include "platform/ui/window.h"

namespace vd::ui {

namespace {
// Starts at 1 because a ComponentRef with control id 0 stands for the window itself, as Placement
// uses it.
std::atomic<std::uint32_t> nextControlId{1};
}

Control::Control(Window& window, ControlKind kind, std::string name, Rect rect)
    : window_(window), kind_(kind), name_(std::move(name)), id_(nextControlId++), rect_(rect) {
    window_.adopt(*this);
}

Control::~Control() { window_.forget(*this); }

ComponentRef Control::ref() const { return ComponentRef{window_.id(), id_}; }

Rect Control::rect() const {
    std::lock_guard guard(lock_);
    return rect_;
}

void Control::setRect(Rect rect) {
    {
        std::lock_guard guard(lock_);
        // An equal value returns before changed(), so a repeated write posts no refresh; the lock
        // is released before the refresh is posted.
        if (rect_ == rect) return;
        rect_ = rect;
    }
    changed();
}

void Control::move(int left, int top) {
    Rect r = rect();
    setRect(Rect{left, top, r.width, r.height});
}

void Control::resize(int width, int height) {
    Rect r = rect();
    setRect(Rect{r.left, r.top, width, height});
}

bool Control::visible() const {
    std::lock_guard guard(lock_);
    return visible_;
}

void Control::setVisible(bool visible) {
    {
        std::lock_guard guard(lock_);
        if (visible_ == visible) return;
        visible_ = visible;
    }
    changed();
}

bool Control::enabled() const {
    std::lock_guard guard(lock_);
    return enabled_;
}

void Control::setEnabled(bool enabled) {
    {
        std::lock_guard guard(lock_);
        if (enabled_ == enabled) return;
        enabled_ = enabled;
    }
    changed();
}

std::string Control::tag() const {
    std::lock_guard guard(lock_);
    return tag_;
}

// The tag is never shown, so unlike the other setters no refresh is scheduled.
void Control::setTag(std::string tag) {
    std::lock_guard guard(lock_);
    tag_ = std::move(tag);
}

std::string Control::tip() const {
    std::lock_guard guard(lock_);
    return tip_;
}

void Control::setTip(std::string tip) {
    {
        std::lock_guard guard(lock_);
        if (tip_ == tip) return;
        tip_ = std::move(tip);
    }
    changed();
}

Placement Control::placement() const {
    std::lock_guard guard(lock_);
    return placement_;
}

void Control::placeOn(const Control& parent, int page, int left, int top) {
    {
        std::lock_guard guard(lock_);
        // Only left and top are taken; width and height stay. A refresh is posted even when
        // nothing differs.
        placement_ = Placement{parent.ref(), page};
        rect_.left = left;
        rect_.top = top;
    }
    changed();
}

void Control::mouseEnter() {
    if (onMouseEnter) onMouseEnter();
}

void Control::mouseLeave() {
    if (onMouseLeave) onMouseLeave();
}

void Control::takeFocus() {
    ++focusRequests_;
    if (!hasLoop()) return;
    // alive expires together with refresh_, so a focus request that runs after the control is gone
    // does nothing; without a loop only the count changes.
    runOnUi([this, alive = refresh_.token()] {
        if (!alive.expired() && view_) view_->focus();
    });
}

void Control::setView(ControlView* view) {
    view_ = view;
    if (view_) view_->refresh();
}

void Control::copyCommonFrom(const Control& from) {
    // scoped_lock takes both recursive locks together without deadlock, whatever order another
    // thread locks them in.
    std::scoped_lock guard(lock_, from.lock_);
    rect_ = from.rect_;
    visible_ = from.visible_;
    enabled_ = from.enabled_;
    tag_ = from.tag_;
    tip_ = from.tip_;
    placement_ = from.placement_;
}

void Control::changed() {
    refresh_.post([this] {
        StallProbe::Work::describe("refresh", [this] { return window_.caption() + " " + name_; });
        if (view_) view_->refresh();
    });
}

void Control::changedAtOnce() {
    // Without a loop, or off the UI thread, the view must not be touched directly, so the refresh
    // is posted instead.
    if (!hasLoop() || !loop().isUiThread()) {
        changed();
        return;
    }
    if (view_) view_->refresh();
}

}  // namespace vd::ui
