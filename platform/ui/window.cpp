/*
 * Keeps a window's state under one recursive mutex and lets a WindowView follow it: each setter
 * writes under the lock, releases it, then calls changed, which posts one coalesced refresh that
 * reads the view pointer when it runs. A process-wide registry with its own mutex lists every
 * constructed window for lookup by id until its destructor runs. The appearance counter and frame
 * ticket let step-by-step effects notice that someone else wrote in between.
 */
#include "platform/ui/window.h"

#include "platform/ui/loop.h"

#include <algorithm>
#include <atomic>

namespace vd::ui {
namespace {

std::atomic<std::uint32_t> nextWindowId{1};

struct Registry {
    std::mutex lock;
    std::vector<Window*> windows;
};

Registry& registry() {
    // A function-local static, so the registry exists before the first window registers, whatever
    // the order of static initialisation.
    static Registry r;
    return r;
}

}  // namespace

Window::Window(WindowSpec spec)
    : id_(nextWindowId++), hasCaption_(spec.hasCaption), caption_(std::move(spec.caption)), rect_(spec.rect),
      onTaskbar_(spec.onTaskbar) {
    std::lock_guard guard(registry().lock);
    registry().windows.push_back(this);
}

Window::~Window() {
    // Run-time copies go first, while the registry entry, lock_ and controls_ are all still alive.
    copies_.clear();
    std::lock_guard guard(registry().lock);
    auto& all = registry().windows;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Window::load(Window* owner) {
    owner_ = owner;
    {
        std::lock_guard guard(lock_);
        loaded_ = true;
    }
    // onCreate runs outside the lock, so the handler may call any getter or setter.
    if (onCreate) onCreate();
}

bool Window::loaded() const {
    std::lock_guard guard(lock_);
    return loaded_;
}

std::string Window::caption() const {
    std::lock_guard guard(lock_);
    return caption_;
}

void Window::setCaption(std::string caption) {
    {
        std::lock_guard guard(lock_);
        caption_ = std::move(caption);
    }
    changed();
}

Rect Window::rect() const {
    std::lock_guard guard(lock_);
    return rect_;
}

void Window::move(int left, int top) {
    Rect r = rect();
    setRect(Rect{left, top, r.width, r.height});
}

void Window::setRect(Rect rect) {
    {
        std::lock_guard guard(lock_);
        // An unchanged rect posts no refresh.
        if (rect_ == rect) return;
        rect_ = rect;
    }
    changed();
}

bool Window::visible() const {
    std::lock_guard guard(lock_);
    return visible_;
}

void Window::show() {
    bool wasVisible;
    {
        std::lock_guard guard(lock_);
        if (destroyed_) return;
        wasVisible = visible_;
        visible_ = true;
        // Counted even when the window was already visible, so an effect's pending If call sees
        // that show was called.
        ++appearance_;
    }
    shown(wasVisible);
}

void Window::shown(bool wasVisible) {
    changed();
    // The shown event runs on the UI thread whoever showed the window.
    if (!wasVisible && onShown) {
        // Without a loop the handler runs at once on the calling thread.
        if (hasLoop())
            runOnUi([this, alive = refresh_.token()] {
                // The token expires with the window, so a shown event queued before destruction is
                // dropped.
                if (alive.expired() || !onShown) return;
                // The handler may reach for the widgets of a view made only now.
                if (WindowView* view = view_.load()) view->showing();
                onShown();
            });
        else onShown();
    }
}

void Window::hide() {
    {
        std::lock_guard guard(lock_);
        // Bumped before the visibility check, so even hiding an already hidden window stops an
        // effect's If calls.
        ++appearance_;
        if (!visible_) return;
        visible_ = false;
    }
    changed();
}

void Window::hideNow() {
    hide();
    refreshViewNow();
}

void Window::refreshViewNow() {
    // Off the UI thread, or with no loop, this does nothing; the refresh posted by changed still
    // follows.
    if (hasLoop() && loop().isUiThread())
        if (WindowView* view = view_.load()) view->refresh();
}

WindowState Window::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

void Window::setState(WindowState state) {
    {
        std::lock_guard guard(lock_);
        state_ = state;
    }
    changed();
}

bool Window::onTaskbar() const {
    std::lock_guard guard(lock_);
    return onTaskbar_;
}

void Window::setOnTaskbar(bool on) {
    {
        std::lock_guard guard(lock_);
        onTaskbar_ = on;
    }
    changed();
}

int Window::alpha() const {
    std::lock_guard guard(lock_);
    return alpha_;
}

void Window::setAlpha(int alpha) {
    {
        std::lock_guard guard(lock_);
        // Clamped: setAlpha(300) stores 255, setAlpha(-5) stores 0.
        alpha_ = std::clamp(alpha, 0, 255);
        ++appearance_;
    }
    changed();
}

std::uint64_t Window::appearance() const {
    std::lock_guard guard(lock_);
    return appearance_;
}

std::optional<std::uint64_t> Window::showWithAlphaIf(std::uint64_t expected, int alpha) {
    bool wasVisible;
    std::uint64_t after;
    {
        std::lock_guard guard(lock_);
        // A destroyed window is never shown again, and any show, hide or alpha write since
        // `expected` was read also makes this a no-op.
        if (destroyed_ || appearance_ != expected) return std::nullopt;
        alpha_ = std::clamp(alpha, 0, 255);
        wasVisible = visible_;
        visible_ = true;
        // The count after this write is what the effect passes as `expected` on its next step:
        // expected 4 writes and returns 5.
        after = ++appearance_;
    }
    shown(wasVisible);
    return after;
}

std::optional<std::uint64_t> Window::hideIf(std::uint64_t expected) {
    std::uint64_t after;
    {
        std::lock_guard guard(lock_);
        if (appearance_ != expected) return std::nullopt;
        visible_ = false;
        after = ++appearance_;
    }
    changed();
    return after;
}

void Window::setTrayIcon(Picture icon, std::string tip) {
    {
        std::lock_guard guard(lock_);
        trayIcon_ = true;
        trayPicture_ = std::move(icon);
        trayTip_ = std::move(tip);
    }
    changed();
}

void Window::removeTrayIcon() {
    {
        std::lock_guard guard(lock_);
        trayIcon_ = false;
        trayTip_.clear();
    }
    changed();
}

bool Window::hasTrayIcon() const {
    std::lock_guard guard(lock_);
    return trayIcon_;
}

Picture Window::trayPicture() const {
    std::lock_guard guard(lock_);
    return trayPicture_;
}

std::string Window::trayTip() const {
    std::lock_guard guard(lock_);
    return trayTip_;
}

QImage Window::capture() {
    WindowView* view = view_.load();
    // A view that gives no picture falls back to a white image of the window's size, at least 1 by
    // 1: a 0 by 0 rect gives a 1 by 1 image.
    QImage picture = view ? view->capture() : QImage();
    if (!picture.isNull()) return picture;
    Rect r = rect();
    QImage blank(std::max(r.width, 1), std::max(r.height, 1), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    return blank;
}

void Window::presentFrame(const QImage& frame) {
    {
        std::lock_guard guard(lock_);
        // A deep copy, so the caller may reuse its buffer once this returns.
        overlay_ = frame.copy();
        ++framesPresented_;
    }
    changed();
}

void Window::endFrames() {
    {
        std::lock_guard guard(lock_);
        overlay_ = QImage();
    }
    changed();
}

std::uint64_t Window::startFrames() {
    std::lock_guard guard(lock_);
    return ++frameTicket_;
}

bool Window::presentFrame(const QImage& frame, std::uint64_t ticket) {
    {
        std::lock_guard guard(lock_);
        // A stale ticket leaves the overlay and the counter untouched and posts no refresh.
        if (ticket != frameTicket_) return false;
        overlay_ = frame.copy();
        ++framesPresented_;
    }
    changed();
    return true;
}

bool Window::endFrames(std::uint64_t ticket) {
    {
        std::lock_guard guard(lock_);
        if (ticket != frameTicket_) return false;
        overlay_ = QImage();
    }
    changed();
    return true;
}

QImage Window::presentedFrame() const {
    std::lock_guard guard(lock_);
    return overlay_;
}

int Window::framesPresented() const {
    std::lock_guard guard(lock_);
    return framesPresented_;
}

void Window::requestClose() {
    if (destroyed()) return;
    // An empty onCloseRequest allows the close.
    if (onCloseRequest && !onCloseRequest()) return;
    destroy();
}

void Window::destroy() {
    {
        std::lock_guard guard(lock_);
        // A second destroy does nothing, so onDestroy runs at most once.
        if (destroyed_) return;
        destroyed_ = true;
        visible_ = false;
        ++appearance_;
    }
    // Gone from the screen before its handler runs, as a destroyed window goes:
    // the handler may hold the UI thread a while.
    refreshViewNow();
    if (onDestroy) onDestroy();
    changed();
}

bool Window::destroyed() const {
    std::lock_guard guard(lock_);
    return destroyed_;
}

void Window::userMoved(int left, int top) {
    move(left, top);
    if (onMoved) onMoved();
}

void Window::userMinimised() {
    setState(WindowState::Minimised);
    // Minimising also fires onDeactivated.
    deactivate();
}

void Window::userRestored() {
    setState(WindowState::Normal);
    if (onRestored) onRestored();
}

void Window::deactivate() {
    if (onDeactivated) onDeactivated();
}

void Window::loseFocus() {
    if (onFocusLost) onFocusLost();
}

void Window::trayEvent(int operation) {
    if (onTrayEvent) onTrayEvent(operation);
}

bool Window::filterRightButton(ButtonAction action, const Control* on, Point at) {
    // With no filter installed, nothing is swallowed.
    return rightButtonFilter && rightButtonFilter(action, on, at);
}

std::vector<Control*> Window::controls() const {
    std::lock_guard guard(lock_);
    return controls_;
}

Control* Window::control(std::uint32_t controlId) const {
    std::lock_guard guard(lock_);
    for (Control* c : controls_)
        if (c->id() == controlId) return c;
    return nullptr;
}

Control* Window::findControl(const std::string& name) const {
    std::lock_guard guard(lock_);
    for (Control* c : controls_)
        if (c->name() == name) return c;
    return nullptr;
}

Control& Window::copyControl(const Control& templ) {
    std::unique_ptr<Control> copy = templ.copyInto(*this);
    Control& result = *copy;
    {
        std::lock_guard guard(lock_);
        copies_.push_back(std::move(copy));
    }
    // The view, if any, is told on the caller's thread, outside the lock.
    if (WindowView* view = view_.load()) view->controlAdded(result);
    return result;
}

void Window::setView(WindowView* view) {
    // Refreshed at once so a new view starts in step with the model.
    view_.store(view);
    if (view) view->refresh();
}

void Window::adopt(Control& control) {
    std::lock_guard guard(lock_);
    controls_.push_back(&control);
}

void Window::forget(Control& control) {
    std::lock_guard guard(lock_);
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}

void Window::changed() {
    // Every setter call before the posted refresh runs shares that one refresh; it looks up the
    // view when it runs, so a view set or cleared meanwhile is respected.
    refresh_.post([this] {
        // Names this work by the window's caption for a stall probe, if one measures it.
        StallProbe::Work::describe("refresh window", [this] { return caption(); });
        if (WindowView* view = view_.load()) view->refresh();
    });
}

Window* findWindow(std::uint32_t windowId) {
    std::lock_guard guard(registry().lock);
    for (Window* w : registry().windows)
        if (w->id() == windowId) return w->destroyed() ? nullptr : w;
    return nullptr;
}

Control* findControl(ComponentRef ref) {
    Window* w = findWindow(ref.window);
    return w ? w->control(ref.control) : nullptr;
}

std::vector<Window*> allWindows() {
    std::lock_guard guard(registry().lock);
    std::vector<Window*> live;
    for (Window* w : registry().windows)
        if (!w->destroyed()) live.push_back(w);
    return live;
}

}  // namespace vd::ui
