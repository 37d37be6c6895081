// A display of the test's own (Xvfb) for a program under test, and a window
// manager's check that the program's UI loop still runs: a ping (_NET_WM_PING)
// to its mapped windows, which only a loop that handles its events answers.
// The display ends with the object, however the test leaves.
#pragma once

#include "tests/support/child_program.h"
#include "tests/support/temp_dir.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vd::test {

class PrivateDisplay {
public:
    // Starts the display and waits for it, for at most 20 s.
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when it did not start.
    const std::string& name() const { return name_; }
    // What a program needs to show its windows there.
    std::vector<std::string> environment() const { return {"DISPLAY=" + name_, "QT_QPA_PLATFORM=xcb"}; }

    // Which windows of a program a ping may go to. A message box's own loop
    // answers while the box is up, and so does any window beside it: a check for
    // what comes after a box pings the windows on the taskbar only (the main
    // window, shown once the start is through), never a box or a tool window.
    enum class Windows { Any, OnTaskbar };

    // Waits, for at most `bound`, until such a window of `program` is mapped and
    // its loop answers a ping. Empty once it answered; otherwise what went wrong
    // (it ended, no window was mapped, none answered), with what it said.
    std::string waitForWorkingLoop(ChildProgram& program, std::chrono::milliseconds bound,
                                   Windows windows = Windows::OnTaskbar);

    // The largest mapped window of `program` on the taskbar (its main window); 0 when none.
    unsigned long mainWindowOf(ChildProgram& program);
    // Clicks the left button at (x, y) in `window`; false when it could not.
    bool click(unsigned long window, int x, int y);

private:
    TempDir dir_;
    std::optional<ChildProgram> server_;
    std::string name_;
};

}  // namespace vd::test
