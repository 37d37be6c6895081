/*
 * Answers each tooltip request on a hand-drawn canvas with the whole text cut at the pointer, and
 * hides the tip where nothing is cut.
 */
#include "platform/ui/qt/views/canvas_view.h"

#include <QHelpEvent>
#include <QToolTip>

namespace vd::ui {

bool CutTextCanvas::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    QString whole = cutTextAt(help->pos());
    if (whole.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), whole, this);
    return true;
}

}  // namespace vd::ui
