// A top-level window: its frame state, its events and its controls. Window
// classes derive from it and declare their controls as members.
#pragma once

#include "common/records.h"
#include "platform/ui/control.h"
#include "platform/ui/refresh_request.h"
#include "platform/ui/types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vd::ui {

class WindowView;

enum class WindowState { Normal, Minimised };
enum class ButtonAction { Press, Release };

// What the user did to a window's tray icon, as its tray event reports it.
namespace tray_operation {
inline constexpr int kClick = 1;
inline constexpr int kDoubleClick = 2;
inline constexpr int kContextClick = 3;
}  // namespace tray_operation

struct WindowSpec {
    std::string caption;
    Rect rect;
    bool hasCaption = true;  // false: a window without a title bar
    bool onTaskbar = true;
};

class Window {
public:
    explicit Window(WindowSpec spec);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::uint32_t id() const { return id_; }

    // Runs the creation handler and leaves the window hidden, as a form loaded
    // hidden. `owner` may be null. UI thread.
    void load(Window* owner = nullptr);
    bool loaded() const;
    Window* owner() const { return owner_; }

    std::string caption() const;
    void setCaption(std::string caption);
    bool hasCaption() const { return hasCaption_; }
    Rect rect() const;
    int left() const { return rect().left; }
    int top() const { return rect().top; }
    int width() const { return rect().width; }
    int height() const { return rect().height; }
    void move(int left, int top);
    void setRect(Rect rect);
    bool visible() const;
    void show();
    void hide();
    // Hides the window and, on the UI thread, takes it off the screen before
    // returning: for a handler that is about to hold the UI thread.
    void hideNow();
    WindowState state() const;
    void setState(WindowState state);
    bool onTaskbar() const;
    void setOnTaskbar(bool on);
    int alpha() const;  // 0 transparent .. 255 opaque
    void setAlpha(int alpha);

    // For effects that change the window step by step and must leave it alone
    // once anyone else has set its alpha, shown it or hidden it: `appearance`
    // counts those writes, and the `If` calls write only while the count is still
    // `expected`, checked and written under one lock. They return the count
    // after their own write, or nothing when they did not write.
    std::uint64_t appearance() const;
    std::optional<std::uint64_t> showWithAlphaIf(std::uint64_t expected, int alpha);
    std::optional<std::uint64_t> hideIf(std::uint64_t expected);

    // Tray icon set on this window: its picture and tip text (CR LF breaks lines).
    void setTrayIcon(Picture icon, std::string tip);
    void removeTrayIcon();
    bool hasTrayIcon() const;
    Picture trayPicture() const;
    std::string trayTip() const;

    // Effects drawn over the window: `capture` gives its current picture (any
    // thread; a window without a view is plain white), `presentFrame` shows a frame
    // instead of the window's own painting until `endFrames`.
    QImage capture();
    void presentFrame(const QImage& frame);
    void endFrames();
    // The same for an effect that a later one of the same window takes over:
    // `startFrames` gives it a ticket; frames and the end of a ticket that is no
    // longer the latest are dropped (false).
    std::uint64_t startFrames();
    bool presentFrame(const QImage& frame, std::uint64_t ticket);
    bool endFrames(std::uint64_t ticket);
    QImage presentedFrame() const;
    int framesPresented() const;

    // Events, all on the UI thread.
    std::function<void()> onCreate;
    std::function<void()> onShown;
    std::function<bool()> onCloseRequest;  // false refuses the close
    std::function<void()> onDestroy;
    std::function<void()> onMoved;
    std::function<void()> onDeactivated;
    // The user brought a minimised window back (from the taskbar).
    std::function<void()> onRestored;
    std::function<void()> onFocusLost;
    std::function<void(int operation)> onTrayEvent;
    // Sees every right-button press and release on this window and on its controls
    // before they do: `on` is the control under the pointer (null for the window
    // itself), `at` the position inside it. True swallows the event, and with a
    // swallowed press the context menu it would open.
    std::function<bool(ButtonAction action, const Control* on, Point at)> rightButtonFilter;

    // What the user does to the frame; the view and tests call these on the UI thread.
    void requestClose();  // asks onCloseRequest, destroys when allowed
    void destroy();
    bool destroyed() const;
    void userMoved(int left, int top);
    void userMinimised();
    void userRestored();
    void deactivate();
    void loseFocus();
    void trayEvent(int operation);
    // False when nothing swallowed the event.
    bool filterRightButton(ButtonAction action, const Control* on, Point at);

    // Controls in creation order, form controls first, then run-time copies.
    std::vector<Control*> controls() const;
    Control* control(std::uint32_t controlId) const;
    Control* findControl(const std::string& name) const;
    // A run-time copy of a form control, owned by this window.
    Control& copyControl(const Control& templ);

    // UI thread only.
    void setView(WindowView* view);
    WindowView* view() const { return view_.load(); }

    // Called by Control's constructor and destructor.
    void adopt(Control& control);
    void forget(Control& control);

protected:
    void changed();

private:
    void shown(bool wasVisible);
    // Brings the view up to date now rather than from the loop's next pass. UI thread.
    void refreshViewNow();

private:
    const std::uint32_t id_;
    const bool hasCaption_;
    Window* owner_ = nullptr;
    mutable std::recursive_mutex lock_;
    std::string caption_;
    Rect rect_;
    bool loaded_ = false;
    bool visible_ = false;
    bool destroyed_ = false;
    WindowState state_ = WindowState::Normal;
    bool onTaskbar_ = true;
    int alpha_ = 255;
    std::uint64_t appearance_ = 0;
    bool trayIcon_ = false;
    Picture trayPicture_;
    QImage overlay_;
    int framesPresented_ = 0;
    std::uint64_t frameTicket_ = 0;
    std::string trayTip_;
    std::vector<Control*> controls_;
    std::vector<std::unique_ptr<Control>> copies_;
    std::atomic<WindowView*> view_{nullptr};
    RefreshRequest refresh_;
};

class WindowView {
public:
    virtual ~WindowView() = default;
    virtual void refresh() = 0;
    virtual void controlAdded(Control& control) = 0;
    // The window is being shown and its shown event is about to run. UI thread.
    virtual void showing() {}
    // The window's current picture; any thread. Empty when it cannot be had.
    virtual QImage capture() { return {}; }
};

// Finds a window or a control by id; null when it does not exist or was destroyed.
Window* findWindow(std::uint32_t windowId);
Control* findControl(ComponentRef ref);

// Every live window, in creation order.
std::vector<Window*> allWindows();

}  // namespace vd::ui
