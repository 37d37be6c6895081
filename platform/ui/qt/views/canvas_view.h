// Controls drawn by hand (the icon list, the tree list): a canvas inside a
// scroll area that scrolls up and down only. The canvas holds the control's
// snapshot, is as tall as what it draws, and shows a text it had to cut
// whole as the tooltip.
#pragma once

#include "platform/ui/qt/control_view.h"
#include "platform/ui/qt/window_view.h"

#include <QPoint>
#include <QScrollArea>
#include <QString>
#include <QWidget>

namespace vd::ui {

class CutTextCanvas : public QWidget {
public:
    // The whole text drawn cut at a point; empty where there is none.
    virtual QString cutTextAt(QPoint p) const = 0;

protected:
    bool event(QEvent* e) override;
};

// Canvas: a CutTextCanvas with `state` (what Model::snapshot() gives) and contentHeight().
template <class Model, class Canvas>
class CanvasView : public TypedView<Model, QScrollArea> {
public:
    CanvasView(QtWindowView& window, Model& model)
        : TypedView<Model, QScrollArea>(window, model, new QScrollArea(window.widget())), canvas_(new Canvas) {
        holdCanvas(*this->widget_, canvas_);
    }
    void apply() override {
        canvas_->state = this->model_.snapshot();
        canvas_->setMinimumHeight(canvas_->contentHeight());
        canvas_->update();
    }

protected:
    Canvas* canvas_;  // owned by the scroll area

private:
    static void holdCanvas(QScrollArea& area, QWidget* canvas) {
        area.setFrameShape(QFrame::NoFrame);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setWidgetResizable(true);
        area.setWidget(canvas);
    }
};

}  // namespace vd::ui
