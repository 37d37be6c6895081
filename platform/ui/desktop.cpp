/*
 * Routes the UI layer's desktop calls to whichever Desktop is installed, falling back to
 * NoDesktop, which answers no box and keeps the clipboard in memory. Boxes asked from worker
 * threads are posted to the UI loop and the worker blocks until the answer arrives; clipboard
 * writes from workers are posted without waiting.
 */
#include "platform/ui/desktop.h"

#include "common/settings.h"
#include "platform/ui/control.h"
#include "platform/ui/loop.h"
#include "platform/ui/popup_menu.h"

#include <atomic>
#include <future>
#include <mutex>

namespace vd::ui {
namespace {

// Used before any desktop is installed: no user, so every box is closed unanswered.
class NoDesktop final : public Desktop {
public:
    // A default BoxAnswer: button 0 and no paths, the same as a box closed or cancelled.
    BoxAnswer ask(const BoxRequest&) override { return {}; }
    Rect screen() override {
        // Sized from the settings ui.screen_width and ui.screen_height on each call.
        return Rect{0, 0, static_cast<int>(settings::integer("ui.screen_width")),
                    static_cast<int>(settings::integer("ui.screen_height"))};
    }
    Point mousePosition() override { return {}; }
    std::string clipboardText() override {
        // The mutex lets any thread read and write the in-memory clipboard.
        std::lock_guard guard(lock_);
        return clipboard_;
    }
    void setClipboardText(const std::string& text) override {
        std::lock_guard guard(lock_);
        clipboard_ = text;
    }
    void popUp(PopupMenu&, Point) override {}
    void showBalloonTip(Control&, const std::string&, const std::string&) override {}
    bool hasSystemTray() override { return false; }

private:
    std::mutex lock_;
    std::string clipboard_;
};

NoDesktop noDesktop;
// Atomic so desktop() can be read from any thread while setDesktop swaps the pointer.
std::atomic<Desktop*> current{&noDesktop};

// Boxes are modal on the UI thread; a worker posts the box there and waits for it.
BoxAnswer ask(const BoxRequest& request) {
    // On the UI thread the box runs here directly, since waiting there for a posted task would
    // block the thread that must run it.
    if (!hasLoop() || loop().isUiThread()) return desktop().ask(request);
    // The shared promise is reached by both the posted task and this thread; result.get() blocks
    // until the task sets it.
    auto answer = std::make_shared<std::promise<BoxAnswer>>();
    std::future<BoxAnswer> result = answer->get_future();
    // desktop() is read when the task runs, so the desktop installed at that time answers.
    loop().post([request, answer] { answer->set_value(desktop().ask(request)); });
    return result.get();
}

}  // namespace

Desktop& desktop() { return *current.load(); }

void setDesktop(Desktop* d) { current.store(d ? d : &noDesktop); }

int skinnedMessageBox(const std::string& text, int style, const std::string& title) {
    BoxRequest r;
    r.kind = BoxKind::Message;
    r.text = text;
    r.title = title;
    r.style = style;
    return ask(r).button;
}

int skinnedQuestionBox(const std::string& text, const std::string& title, const std::vector<std::string>& buttons) {
    BoxRequest r;
    r.kind = BoxKind::Question;
    r.text = text;
    r.title = title;
    r.buttons = buttons;
    return ask(r).button;
}

std::vector<std::string> openFilesDialog(const std::string& title, const std::string& filter,
                                         const std::string& folder) {
    BoxRequest r;
    r.kind = BoxKind::OpenFiles;
    r.title = title;
    r.filter = filter;
    r.folder = folder;
    return ask(r).paths;
}

std::string browseForFolder(const std::string& title) {
    BoxRequest r;
    r.kind = BoxKind::BrowseFolder;
    r.title = title;
    auto paths = ask(r).paths;
    // Only the first chosen path counts; none means cancelled and gives an empty string.
    return paths.empty() ? std::string() : paths.front();
}

Rect screenRect() { return desktop().screen(); }

bool hasSystemTray() { return desktop().hasSystemTray(); }

Point mousePosition() { return desktop().mousePosition(); }

std::string clipboardText() { return desktop().clipboardText(); }

void setClipboardText(const std::string& text) {
    // From a worker the write is posted and this returns before the clipboard changes.
    if (!hasLoop() || loop().isUiThread()) desktop().setClipboardText(text);
    else loop().post([text] { desktop().setClipboardText(text); });
}

void showBalloonTip(Control& control, const std::string& title, const std::string& text) {
    // The control is captured by reference and must still exist when the task runs; the strings
    // are captured by value.
    runOnUi([&control, title, text] { desktop().showBalloonTip(control, title, text); });
}

void PopupMenu::popUp(Point at) { desktop().popUp(*this, at); }

}  // namespace vd::ui
