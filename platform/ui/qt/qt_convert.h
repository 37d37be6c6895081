// Conversions between the model's values and Qt's.
#pragma once

#include "platform/ui/types.h"

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <string>

class QWidget;

namespace vd::ui {

inline QString toQt(const std::string& text) { return QString::fromStdString(text); }
inline std::string fromQt(const QString& text) { return text.toStdString(); }
inline QRect toQt(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }
inline QColor toQtColour(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }
// A control's text colour; the skin's colour for `role` where the form left it.
QColor textColour(Colour c, QPalette::ColorRole role);
// Gives the widget that text colour for `role`, touching its palette only on a change.
void setTextColour(QWidget* w, QPalette::ColorRole role, Colour colour);
// UI thread only, as every QPixmap.
inline QPixmap toPixmap(const Picture& p) { return p.empty() ? QPixmap() : QPixmap::fromImage(p.image()); }

}  // namespace vd::ui
