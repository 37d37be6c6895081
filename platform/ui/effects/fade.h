// Fading a window out, as a notice does when it is closed.
#pragma once

namespace vd::ui {

class Window;

// In 51 steps 1 ms apart the window's alpha goes 254, 249, ..., 4 while it is
// kept shown; 1 ms after the last step it is hidden. Each step is a task of its
// own on the UI loop, so each one is drawn. Whoever sets the window's alpha,
// shows it or hides it meanwhile (a new notice arriving) takes the window over:
// the fade stops and leaves it as they made it. A destroyed window stops it too.
// Any thread; returns at once.
void fadeOutAndHide(Window& window);

}  // namespace vd::ui
