// The look of every window: one dark skin with light text, so the colours the
// forms give (a yellow title, grey marks, red and white texts) read well on it.
#pragma once

class QApplication;

namespace vd::ui {

// Sets the style, palette and style sheet of the whole application. Once, on
// the UI thread, before any window gets its view.
void applySkin(QApplication& app);

}  // namespace vd::ui
