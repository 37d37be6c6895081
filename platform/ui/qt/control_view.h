// The Qt side of one control: a widget made and refreshed on the UI thread.
// A refresh copies the model's state into the widget and never calls back into
// the model; user input reaches the model only outside a refresh.
#pragma once

#include "platform/ui/control.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QEvent;

namespace vd::ui {

class QtWindowView;

// Runs a call into the model from Qt's event delivery. Qt's frames cannot be
// unwound, so the exit a test's hook records (hooks::ProcessExit) is carried
// past them and thrown again from the UI loop; the program itself ends in place.
void toModel(const std::function<void()>& call, std::string_view control = {});

class QtControlView : public ControlView {
public:
    QtControlView(QtWindowView& window, Control& control);
    Control& control() const { return control_; }
    virtual QWidget* widget() const = 0;
    // The widget that controls placed on this one go on (a tab page, a group box); null when none.
    virtual QWidget* container(int page) const { return nullptr; }

    void refresh() final;
    void focus() override {
        if (QWidget* w = widget(); w && !detached_) w->setFocus(Qt::OtherFocusReason);
    }
    // Reports mouse enter and leave; called once the widget exists.
    void start();
    // From now on nothing reaches the model: the widgets are going away.
    void detach() { detached_ = true; }

protected:
    // Copies the control's own state into the widget; its signals are blocked meanwhile.
    virtual void apply() = 0;
    // Whether user input may go to the model now.
    bool live() const { return !refreshing_ && !detached_; }
    // Runs handler for every event of target; a true result swallows the event.
    void hook(QObject* target, std::function<bool(QEvent*)> handler);
    // Runs action on a left click (press and release inside) of target.
    void onLeftClick(QWidget* target, std::function<void()> action);

    QtWindowView& window_;

private:
    Control& control_;
    bool refreshing_ = false;
    bool detached_ = false;
};

// A view that keeps its model as the concrete kind and its widget as the Qt class.
template <class Model, class Widget>
class TypedView : public QtControlView {
public:
    TypedView(QtWindowView& window, Model& model, Widget* widget)
        : QtControlView(window, model), model_(model), widget_(widget) {}
    QWidget* widget() const override { return widget_.data(); }

protected:
    Model& model_;
    QPointer<Widget> widget_;  // owned by its parent widget
};

}  // namespace vd::ui
