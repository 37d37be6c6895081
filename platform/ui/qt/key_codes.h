// The key numbers the controls' key events report: Windows virtual-key codes.
#pragma once

namespace vd::ui {

// The code of a Qt key (Qt::Key), 0 for a key that has none here.
int windowsKeyCode(int qtKey);

}  // namespace vd::ui
