// The Qt side of one window: a top-level widget that holds the widgets of the
// window's controls. It follows the model on refresh and turns what the user
// does to the frame (close, move, minimise, leaving it) into the window's events.
#pragma once

#include "platform/ui/window.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>

class QSystemTrayIcon;

namespace vd::ui {

class QtControlView;
class FrameWidget;

class QtWindowView final : public WindowView {
public:
    // Makes the widget and a view for every control the window has. UI thread.
    explicit QtWindowView(Window& window);
    // The window and its controls must still be alive.
    ~QtWindowView() override;
    QtWindowView(const QtWindowView&) = delete;
    QtWindowView& operator=(const QtWindowView&) = delete;

    Window& window() const { return window_; }
    QWidget* widget() const;
    QtControlView* viewOf(std::uint32_t controlId) const;
    // The widget a control with this placement goes on: a tab page, a group box or the window.
    QWidget* containerFor(const Placement& placement) const;

    void refresh() override;
    void controlAdded(Control& control) override;

    // What the user did to the frame; called by the widget.
    void userClosed();
    void userMoved();
    void stateChanged();
    void activationChanged();

private:
    void applyTray();
    bool live() const { return !refreshing_ && !detached_; }

    Window& window_;
    FrameWidget* frame_ = nullptr;  // deleted by the destructor, with every control's widget
    std::map<std::uint32_t, std::unique_ptr<QtControlView>> controls_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    bool refreshing_ = false;
    bool detached_ = false;
};

}  // namespace vd::ui
