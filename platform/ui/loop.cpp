/*
 * Keeps the installed loop in one atomic pointer shared by loop(), setLoop and hasLoop. loop()
 * throws std::logic_error when no loop is installed, and runOnUi runs a task inline when already
 * on the UI thread.
 */
#include "platform/ui/loop.h"

#include <atomic>
#include <stdexcept>

namespace vd::ui {
namespace {
std::atomic<Loop*> current{nullptr};
}

Loop& loop() {
    Loop* l = current.load();
    if (!l) throw std::logic_error("no UI loop installed");
    return *l;
}

void setLoop(Loop* l) { current.store(l); }

bool hasLoop() { return current.load() != nullptr; }

void runOnUi(std::function<void()> task) {
    Loop& l = loop();
    if (l.isUiThread()) task();
    else l.post(std::move(task));
}

}  // namespace vd::ui
