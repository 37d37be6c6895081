/*
 * Links Qt widgets to model controls. EventHook filters a widget's events and passes each one
 * through toModel, which labels the work for the loop's stall probe and carries a test's
 * ProcessExit back onto the UI loop. refresh pushes placement, geometry, enabled state, tip and
 * the subclass's own state into the widget with signals blocked and refreshing_ set. While
 * refreshing_ is set, live() is false, so hooked handlers ignore the widget's own reactions. start
 * and onLeftClick are both built on hook.
 */
#include "platform/ui/qt/control_view.h"

#include "common/hooks.h"
#include "platform/ui/loop.h"

#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/window_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace vd::ui {
namespace {

class EventHook final : public QObject {
public:
    // Parented to the target, the hook is destroyed together with the widget it filters.
    EventHook(QObject* target, std::function<bool(QEvent*)> handler, std::string control)
        : QObject(target), handler_(std::move(handler)), control_(std::move(control)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        bool swallowed = false;
        // Every filtered event passes through toModel, including events the handler ignores.
        toModel([&] { swallowed = handler_(event); }, control_);
        return swallowed;
    }

private:
    std::function<bool(QEvent*)> handler_;
    std::string control_;
};

}  // namespace

void toModel(const std::function<void()>& call, std::string_view control) {
    StallProbe* probe = loop().stallProbe();
    StallProbe::Label what;
    // A label is built only when a probe is installed; with no control name it falls back to a
    // label derived from the call itself.
    if (probe)
        what =
            control.empty() ? StallProbe::taskLabel("input", call) : StallProbe::Label{"input", std::string(control)};
    StallProbe::Work work(probe, what);
    try {
        call();
    } catch (const hooks::ProcessExit& exit) {
        // Posting the exit makes the loop throw it again on its next turn, outside Qt's frames.
        loop().post([exit] { throw exit; });
    }
}

QtControlView::QtControlView(QtWindowView& window, Control& control) : window_(window), control_(control) {}

void QtControlView::start() {
    hook(widget(), [this](QEvent* e) {
        if (!live()) return false;
        if (e->type() == QEvent::Enter) control_.mouseEnter();
        else if (e->type() == QEvent::Leave) control_.mouseLeave();
        return false;
    });
}

void QtControlView::refresh() {
    QWidget* w = widget();
    // A missing widget or a detached view is skipped entirely.
    if (!w || detached_) return;
    refreshing_ = true;
    QSignalBlocker blocker(w);
    QWidget* parent = window_.containerFor(control_.placement());
    if (w->parentWidget() != parent) {
        w->setParent(parent);  // hides it; shown again below
        // After a reparent the view is restacked in its new container.
        window_.restack(*this);
    }
    QRect geometry = toQt(control_.rect());
    // Geometry and tip are set only when they differ, so an unchanged control makes no geometry or
    // tip change.
    if (w->geometry() != geometry) w->setGeometry(geometry);
    w->setEnabled(control_.enabled());
    QString tip = toQt(control_.tip());
    if (w->toolTip() != tip) w->setToolTip(tip);
    apply();
    // Visibility comes last, which also shows again a widget that setParent hid above.
    w->setVisible(control_.visible());
    refreshing_ = false;
}

void QtControlView::hook(QObject* target, std::function<bool(QEvent*)> handler) {
    // The hook belongs to target through its QObject parent, so nothing here needs to keep it.
    new EventHook(target, std::move(handler), control_.name());
}

void QtControlView::onLeftClick(QWidget* target, std::function<void()> action) {
    hook(target, [this, target, action = std::move(action)](QEvent* e) {
        if (e->type() != QEvent::MouseButtonRelease || !live()) return false;
        auto* mouse = static_cast<QMouseEvent*>(e);
        // Only the release is examined: a left release inside target's own rectangle runs the
        // action. The event still goes on to the widget.
        if (mouse->button() == Qt::LeftButton && target->rect().contains(mouse->position().toPoint())) action();
        return false;
    });
}

}  // namespace vd::ui
