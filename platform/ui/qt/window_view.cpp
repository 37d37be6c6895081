/*
 * Ties one model Window to a Qt top-level widget. The constructor makes a view for each control
 * the factory can show, gives the window its view, then starts each control view; refresh copies
 * the model's caption, flags, geometry, opacity, visibility, tray icon and presented frame onto
 * the frame widget. Qt events flow back the other way: the frame widget and an application-wide
 * filter pass closes, moves, state and activation changes and right clicks through toModel to the
 * handlers below, which check live() or detached_ before acting. The destructor unhooks the model
 * from every view before the widgets are deleted.
 */
#include "platform/ui/qt/window_view.h"

#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/system_tray.h"
#include "platform/ui/qt/view_factory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSystemTrayIcon>

#include "platform/ui/loop.h"

#include <chrono>
#include <future>

namespace vd::ui {

// The top-level widget; the window's controls are its children.
class FrameWidget final : public QWidget {
public:
    explicit FrameWidget(QtWindowView& view) : QWidget(nullptr, Qt::Window), view_(view) {}
    // The values last applied, so refresh calls setWindowFlags (which hides the window) and
    // setWindowOpacity only when they change; they start as a new widget's own flags and full
    // opacity.
    Qt::WindowFlags appliedFlags = Qt::Window;
    int appliedAlpha = 255;

protected:
    // The model decides whether the window goes; Qt never closes it by itself.
    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event keeps the widget open; the close only becomes a request to the model.
        e->ignore();
        toModel([this] { view_.userClosed(); });
    }
    void moveEvent(QMoveEvent* e) override {
        QWidget::moveEvent(e);
        // Moves made by refresh itself arrive here too; userMoved drops those that match the
        // model's rect.
        toModel([this] { view_.userMoved(); });
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::WindowStateChange) toModel([this] { view_.stateChanged(); });
        else if (e->type() == QEvent::ActivationChange) toModel([this] { view_.activationChanged(); });
    }

private:
    QtWindowView& view_;
};

namespace {

// An application-wide filter: it runs before any filter installed on a widget, so a
// swallowed right click never reaches a control's own handling.
class RightButtonWatch final : public QObject {
public:
    // Each window view installs its own filter, which is removed again when this object is
    // destroyed in the view's destructor.
    explicit RightButtonWatch(QtWindowView& view) : view_(view) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* target, QEvent* event) override {
        // Every event of the program passes here, once for each window: only
        // mouse buttons and context menus go on to the window.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu: break;
        default: return false;
        }
        bool swallowed = false;
        // Returning true stops Qt from delivering the event to its target.
        toModel([&] { swallowed = view_.rightButtonEvent(target, event); });
        return swallowed;
    }

private:
    QtWindowView& view_;
};

}  // namespace

QtWindowView::QtWindowView(Window& window) : window_(window), frame_(new FrameWidget(*this)) {
    rightButtonWatch_ = std::make_unique<RightButtonWatch>(*this);
    // Every view first, then the refreshes: a control placed on a tab page finds the tab's view.
    std::vector<Control*> made;
    for (Control* c : window_.controls()) {
        std::unique_ptr<QtControlView> view = makeControlView(*this, *c);
        // Controls of a kind without a view get no entry and keep no view.
        if (!view) continue;
        controls_[c->id()] = std::move(view);
        made.push_back(c);
    }
    window_.setView(this);
    for (Control* c : made) {
        controls_[c->id()]->start();
        // A control is handed its view only once that view has started.
        c->setView(controls_[c->id()].get());
    }
}

QtWindowView::~QtWindowView() {
    // Set first, so refresh, userClosed and the tray handler do nothing while the views and
    // widgets below are being torn down.
    detached_ = true;
    rightButtonWatch_.reset();
    // Only pointers still naming this view are cleared; a view registered since is left alone.
    if (window_.view() == this) window_.setView(nullptr);
    for (Control* c : window_.controls()) {
        auto it = controls_.find(c->id());
        if (it != controls_.end() && c->view() == it->second.get()) c->setView(nullptr);
    }
    // Each view is detached before the frame goes, because deleting the frame also deletes every
    // control's widget.
    for (auto& [id, view] : controls_) view->detach();
    tray_.reset();
    delete frame_;  // and every control's widget with it
    controls_.clear();
}

QWidget* QtWindowView::widget() const { return frame_; }

bool QtWindowView::showsTrayIcon() const { return tray_ && tray_->isVisible(); }

QtControlView* QtWindowView::viewOf(std::uint32_t controlId) const {
    auto it = controls_.find(controlId);
    return it == controls_.end() ? nullptr : it->second.get();
}

QWidget* QtWindowView::containerFor(const Placement& placement) const {
    // A control with no parent, or one on another window, goes on the frame; so does one whose
    // parent has no view or no container for that page, such as a page number beyond a tab
    // control's pages.
    if (placement.parent.control == 0 || placement.parent.window != window_.id()) return frame_;
    QtControlView* parent = viewOf(placement.parent.control);
    QWidget* container = parent ? parent->container(placement.page) : nullptr;
    return container ? container : frame_;
}

void QtWindowView::controlAdded(Control& control) {
    std::unique_ptr<QtControlView> view = makeControlView(*this, control);
    if (!view) return;
    QtControlView* added = view.get();
    controls_[control.id()] = std::move(view);
    added->start();
    control.setView(added);
    // Click overlays stay above every control, run-time copies included.
    for (auto& [id, v] : controls_)
        if (v->control().kind() == ControlKind::ShapeBox && v->widget()) v->widget()->raise();
}

// Puts the widget just under the sibling with the next higher control id, so siblings stack in id
// order: among siblings 5, 7 and 9, restacking 5 places it under 7; a widget with no higher-id
// sibling keeps its place.
void QtWindowView::restack(QtControlView& view) {
    QWidget* w = view.widget();
    if (!w) return;
    QWidget* above = nullptr;
    std::uint32_t aboveId = 0;
    for (auto& [id, other] : controls_) {
        QWidget* o = other->widget();
        if (id <= view.control().id() || !o || o->parentWidget() != w->parentWidget()) continue;
        if (!above || id < aboveId) {
            above = o;
            aboveId = id;
        }
    }
    if (above) w->stackUnder(above);
}

void QtWindowView::refresh() {
    if (detached_) return;
    // Held true for the length of a refresh and cleared on both exit paths.
    refreshing_ = true;
    // A destroyed window is only hidden and loses its tray icon; nothing else is applied.
    if (window_.destroyed()) {
        frame_->hide();
        tray_.reset();
        refreshing_ = false;
        return;
    }
    QString caption = toQt(window_.caption());
    if (frame_->windowTitle() != caption) frame_->setWindowTitle(caption);

    // Off the taskbar is a tool window; no caption is a frameless one.
    Qt::WindowFlags flags = window_.onTaskbar() ? Qt::Window : Qt::Tool;
    if (!window_.hasCaption()) flags |= Qt::FramelessWindowHint;
    if (frame_->appliedFlags != flags) {
        frame_->setWindowFlags(flags);  // hides the widget; shown again below
        frame_->appliedFlags = flags;
    }

    Rect r = window_.rect();
    // Moved once at least, so the window opens where the model has it, not where a window manager would put it.
    if (frame_->pos() != QPoint(r.left, r.top) || !frame_->testAttribute(Qt::WA_Moved)) frame_->move(r.left, r.top);
    if (frame_->size() != QSize(r.width, r.height)) frame_->resize(r.width, r.height);

    int alpha = window_.alpha();
    if (frame_->appliedAlpha != alpha) {
        // The model's alpha is scaled to Qt's opacity: 128 gives 128/255, about 0.50.
        frame_->setWindowOpacity(alpha / 255.0);
        frame_->appliedAlpha = alpha;
    }

    // Hidden takes precedence over minimised; a visible window is shown normally only if it is
    // hidden or still minimised, so a shown window is not shown again each refresh.
    if (!window_.visible()) {
        if (frame_->isVisible()) frame_->hide();
    } else if (window_.state() == WindowState::Minimised) {
        if (!frame_->isVisible() || !frame_->isMinimized()) frame_->showMinimized();
    } else if (!frame_->isVisible() || frame_->isMinimized()) {
        frame_->showNormal();
    }
    applyTray();
    applyOverlay();
    refreshing_ = false;
}

void QtWindowView::applyOverlay() {
    // A null frame hides the overlay; otherwise one label, made once and reused, covers the whole
    // window above every control and lets the mouse through.
    QImage frame = window_.presentedFrame();
    if (frame.isNull()) {
        if (overlay_) overlay_->hide();
        return;
    }
    if (!overlay_) {
        overlay_ = new QLabel(frame_);
        overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
        overlay_->setAutoFillBackground(true);
    }
    overlay_->setGeometry(0, 0, frame_->width(), frame_->height());
    overlay_->setPixmap(QPixmap::fromImage(frame));
    overlay_->raise();
    overlay_->show();
}

QImage QtWindowView::capture() {
    // Off the UI thread the grab is posted to the loop and waited for up to one second; a timeout
    // gives a null image. The shared promise outlives this call, and the weak pointer tells the
    // posted task whether the view still exists.
    if (loop().isUiThread()) return detached_ ? QImage() : frame_->grab().toImage();
    auto picture = std::make_shared<std::promise<QImage>>();
    std::future<QImage> result = picture->get_future();
    loop().post([this, picture, alive = std::weak_ptr<bool>(alive_)] {
        picture->set_value(alive.expired() || detached_ ? QImage() : frame_->grab().toImage());
    });
    if (result.wait_for(std::chrono::seconds(1)) != std::future_status::ready) return {};
    return result.get();
}

void QtWindowView::applyTray() {
    // The tray icon is dropped when the window has none or the system offers no tray.
    if (!window_.hasTrayIcon() || !systemTrayAvailable()) {
        tray_.reset();
        return;
    }
    if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            if (detached_) return;
            // Reasons other than these three map to 0 and are not sent to the model.
            int operation = reason == QSystemTrayIcon::Trigger       ? tray_operation::kClick
                            : reason == QSystemTrayIcon::DoubleClick ? tray_operation::kDoubleClick
                            : reason == QSystemTrayIcon::Context     ? tray_operation::kContextClick
                                                                     : 0;
            if (operation) toModel([&] { window_.trayEvent(operation); });
        });
    }
    // Each window refresh comes here: the tray is sent only what changed.
    Picture picture = window_.trayPicture();
    // The image's cache key identifies the picture, 0 for none; the icon is rebuilt only on a new
    // key, or while the tray has no icon yet.
    const qint64 key = picture.empty() ? 0 : picture.image().cacheKey();
    if (key != trayIconKey_ || tray_->icon().isNull()) {
        QPixmap icon = toPixmap(picture);
        if (icon.isNull()) {
            // No picture: an empty icon, so the tray still has something to click.
            icon = QPixmap(16, 16);
            icon.fill(Qt::transparent);
        }
        tray_->setIcon(QIcon(icon));
        trayIconKey_ = key;
    }
    QString tip = toQt(window_.trayTip());
    // CRLF becomes LF before comparing, so an unchanged tip is not set again each refresh.
    tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (tray_->toolTip() != tip) tray_->setToolTip(tip);
    if (!tray_->isVisible()) tray_->show();
}

void QtWindowView::userClosed() {
    if (!detached_) window_.requestClose();
}

void QtWindowView::userMoved() {
    if (!live()) return;
    QPoint at = frame_->pos();
    Rect r = window_.rect();
    // The echo of our own move is no user move.
    if (at != QPoint(r.left, r.top)) window_.userMoved(at.x(), at.y());
}

void QtWindowView::stateChanged() {
    if (!live()) return;
    // Only changes the model does not already have are reported; un-minimising while the frame is
    // hidden is not taken as a restore.
    bool minimised = frame_->isMinimized();
    if (minimised && window_.state() != WindowState::Minimised) window_.userMinimised();
    else if (!minimised && window_.state() == WindowState::Minimised && frame_->isVisible()) window_.userRestored();
}

bool QtWindowView::rightButtonEvent(QObject* target, QEvent* event) {
    QEvent::Type type = event->type();
    bool mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
    // Events for widgets of other windows return false here, leaving them to those windows'
    // filters.
    if ((!mouse && type != QEvent::ContextMenu) || !live() || !target->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(target);
    if (widget->window() != frame_) return false;
    // A mouse context menu is swallowed when the right press before it was; keyboard context menus
    // always pass.
    if (type == QEvent::ContextMenu)
        return swallowContextMenu_ && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::RightButton) return false;

    // The innermost control whose widget holds the one clicked; none is the window itself.
    const Control* on = nullptr;
    // Walks up from the clicked widget; the first one that is a control's widget names the
    // control, and the point is mapped into it, or into the frame when none is found.
    QWidget* inside = frame_;
    for (QWidget* w = widget; w && w != frame_ && !on; w = w->parentWidget())
        for (auto& [id, view] : controls_)
            if (view->widget() == w) {
                on = &view->control();
                inside = w;
                break;
            }
    QPoint at = widget->mapTo(inside, press->position().toPoint());
    ButtonAction action = type == QEvent::MouseButtonRelease ? ButtonAction::Release : ButtonAction::Press;
    bool swallowed = window_.filterRightButton(action, on, Point{at.x(), at.y()});
    // Only the press sets the verdict, which the context menu following it then reuses.
    if (action == ButtonAction::Press) swallowContextMenu_ = swallowed;
    return swallowed;
}

void QtWindowView::activationChanged() {
    // Only losing activation is reported to the model.
    if (!live() || frame_->isActiveWindow()) return;
    // Minimising deactivates the window too; userMinimised reported that already.
    if (frame_->isMinimized()) return;
    window_.deactivate();
    window_.loseFocus();
}

}  // namespace vd::ui
