// Making the Qt views of windows and controls.
#pragma once

#include "platform/ui/window.h"

#include <memory>

class QWidget;

namespace vd::ui {

class QtControlView;
class QtWindowView;

// The view of one control on `window`'s widget; null for kinds without a widget (timers).
std::unique_ptr<QtControlView> makeControlView(QtWindowView& window, Control& control);

// Gives a window and each of its controls a view; nothing when it has one. UI thread.
void attachView(Window& window);
// The same, put off until the window is first shown, carries a tray icon or a
// presented frame, or is captured: a hidden window costs nothing at start. UI thread.
void attachViewWhenShown(Window& window);
// Takes the view away again. Call it before the window or any of its controls is destroyed.
void detachView(Window& window);
// Takes every window's view away: the program's widgets go while the application lives.
void detachAllViews();

// The widget showing a control; null when it has none.
QWidget* widgetOf(const Control& control);

}  // namespace vd::ui
