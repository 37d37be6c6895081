// How both programs run and end. A program ends the way a Qt program ends: the
// loop is left, the window views go while the application still lives, and
// main returns the code. Ending from inside a handler never calls exit().
#pragma once

#include "platform/ui/qt/qt_loop.h"

#include <functional>

namespace vd::ui {

// Installs the program's end (hooks::endProgram, hooks::exitImmediately), runs
// start and then the loop, tears down, and gives the code for main to return.
// An end asked on the UI thread quits the loop and unwinds the handler; on a
// worker it quits the loop and parks that thread for good; an immediate end
// ends the process at once. The loop must live until the process ends.
int runProgram(QtLoop& loop, const std::function<void()>& start);

}  // namespace vd::ui
