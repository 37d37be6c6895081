// A control's state lives here, not in a widget: any thread may read or write
// it under a short lock, and a write only schedules a refresh of the view on the
// UI thread. Events from the user arrive on the UI thread through the handlers.
#pragma once

#include "common/records.h"
#include "platform/ui/refresh_request.h"
#include "platform/ui/types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vd::ui {

class Window;

enum class ControlKind {
    Label,
    Button,
    PictureButton,
    PictureBox,
    ShapeBox,
    EditBox,
    ComboBox,
    CheckBox,
    RadioButton,
    ListBox,
    ListView,
    IconList,
    TreeList,
    TabControl,
    ProgressBar,
    Slider,
    ScrollBar,
    DrawingBoard,
    GroupBox,
    Timer,
};

// What the view of one control does when the model changed. Set on the UI thread.
class ControlView {
public:
    virtual ~ControlView() = default;
    virtual void refresh() = 0;
    // Gives the control's widget the keyboard focus. UI thread.
    virtual void focus() {}
};

// Where a control stands: on its window, on a page of a tab control, or in a group box.
struct Placement {
    ComponentRef parent;  // 0 = the window itself
    int page = 0;         // tab page, 1-based; 0 otherwise
    bool operator==(const Placement&) const = default;
};

class Control {
public:
    Control(Window& window, ControlKind kind, std::string name, Rect rect);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Window& window() const { return window_; }
    ComponentRef ref() const;
    std::uint32_t id() const { return id_; }
    ControlKind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    Rect rect() const;
    void setRect(Rect rect);
    void move(int left, int top);
    void resize(int width, int height);
    int width() const { return rect().width; }
    int height() const { return rect().height; }
    bool visible() const;
    void setVisible(bool visible);
    bool enabled() const;
    void setEnabled(bool enabled);
    std::string tag() const;
    void setTag(std::string tag);
    // A balloon tip attached to the control: shown while the pointer rests on it.
    std::string tip() const;
    void setTip(std::string tip);
    Placement placement() const;
    // Puts the control on `parent` (a tab control's page, a group box, a drawing board or a
    // picture box) at a position.
    void placeOn(const Control& parent, int page, int left, int top);

    // Mouse entering and leaving, for hover pictures.
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseLeave;
    void mouseEnter();
    void mouseLeave();

    // Asks for the keyboard focus; any thread. How often it was asked, for tests.
    void takeFocus();
    int focusRequests() const { return focusRequests_.load(); }

    // A new control of the same kind and state in `window`, as a run-time copy of a form's control.
    virtual std::unique_ptr<Control> copyInto(Window& window) const = 0;

    // UI thread only.
    void setView(ControlView* view);
    ControlView* view() const { return view_; }

protected:
    // Copies the common state of `from` (under its lock) into this fresh control.
    void copyCommonFrom(const Control& from);
    // Schedules one refresh of the view; several writes before it runs coalesce.
    void changed();
    // For one write that stands for many: on the UI thread the view is refreshed at
    // once, in the same pass of the loop; elsewhere as changed().
    void changedAtOnce();
    mutable std::recursive_mutex lock_;

private:
    Window& window_;
    const ControlKind kind_;
    const std::string name_;
    const std::uint32_t id_;
    Rect rect_;
    bool visible_ = true;
    bool enabled_ = true;
    std::string tag_;
    std::string tip_;
    Placement placement_;
    ControlView* view_ = nullptr;
    std::atomic<int> focusRequests_{0};
    RefreshRequest refresh_;
};

}  // namespace vd::ui
