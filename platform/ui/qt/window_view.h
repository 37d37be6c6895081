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

class QLabel;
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
    // A tray icon of this window is on the system tray.
    bool showsTrayIcon() const;
    // The icon on the tray (clicks on it come as its activated signal); null without one.
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }
    QtControlView* viewOf(std::uint32_t controlId) const;
    // The widget a control with this placement goes on: a tab page, a group box or the window.
    QWidget* containerFor(const Placement& placement) const;

    void refresh() override;
    void controlAdded(Control& control) override;
    // Puts a control's widget back in creation order among its siblings: a control
    // made later lies over one made earlier, as on the form, whatever moved when.
    void restack(QtControlView& view);
    // From a worker the picture is taken on the UI thread; a UI thread that does not
    // answer within a second gives no picture rather than a stuck worker.
    QImage capture() override;

    // What the user did to the frame; called by the widget.
    void userClosed();
    void userMoved();
    void stateChanged();
    void activationChanged();
    // Offers a right-button event of any widget to the window's filter; true swallows it.
    bool rightButtonEvent(QObject* target, QEvent* event);

private:
    void applyTray();
    void applyOverlay();
    bool live() const { return !refreshing_ && !detached_; }

    Window& window_;
    FrameWidget* frame_ = nullptr;  // deleted by the destructor, with every control's widget
    std::map<std::uint32_t, std::unique_ptr<QtControlView>> controls_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    qint64 trayIconKey_ = 0;                                      // the picture the tray icon shows
    std::unique_ptr<QObject> rightButtonWatch_;                   // sees events before the widgets' own filters
    bool swallowContextMenu_ = false;                             // the last right press was swallowed
    QLabel* overlay_ = nullptr;                                   // shows a presented frame over the controls
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // posted captures skip a view that is gone
    bool refreshing_ = false;
    bool detached_ = false;
};

}  // namespace vd::ui
