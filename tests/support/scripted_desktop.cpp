/*
 * Plays the desktop for tests. Each box request is recorded and answered from a queue of scripted
 * answers, or from a set fallback once the queue is empty. Screen, mouse, clipboard and tray
 * presence are stored values that tests set and the code reads. Shown menus and balloon tips are
 * recorded by name. One mutex guards all state, and getters return copies.
 */
#include "tests/support/scripted_desktop.h"

#include "common/settings.h"
#include "platform/ui/control.h"
#include "platform/ui/popup_menu.h"

namespace vd::ui {

// The starting screen sits at the origin, sized by ui.screen_width and ui.screen_height, until
// setScreen replaces it.
ScriptedDesktop::ScriptedDesktop()
    : screen_{0, 0, static_cast<int>(settings::integer("ui.screen_width")),
              static_cast<int>(settings::integer("ui.screen_height"))} {
    setDesktop(this);
}

// Hands setDesktop nullptr, not whatever desktop was installed before this one.
ScriptedDesktop::~ScriptedDesktop() { setDesktop(nullptr); }

void ScriptedDesktop::answer(int button) {
    std::lock_guard guard(lock_);
    answers_.push_back(BoxAnswer{button, {}});
}

void ScriptedDesktop::answerPaths(std::vector<std::string> paths) {
    std::lock_guard guard(lock_);
    answers_.push_back(BoxAnswer{0, std::move(paths)});
}

void ScriptedDesktop::setFallback(BoxAnswer fallback) {
    std::lock_guard guard(lock_);
    fallback_ = std::move(fallback);
}

std::vector<BoxRequest> ScriptedDesktop::boxes() const {
    std::lock_guard guard(lock_);
    return boxes_;
}

void ScriptedDesktop::setScreen(Rect screen) {
    std::lock_guard guard(lock_);
    screen_ = screen;
}

void ScriptedDesktop::setMouse(Point at) {
    std::lock_guard guard(lock_);
    mouse_ = at;
}

std::vector<ScriptedDesktop::Balloon> ScriptedDesktop::balloons() const {
    std::lock_guard guard(lock_);
    return balloons_;
}

std::vector<ScriptedDesktop::MenuShown> ScriptedDesktop::menus() const {
    std::lock_guard guard(lock_);
    return menus_;
}

BoxAnswer ScriptedDesktop::ask(const BoxRequest& request) {
    std::lock_guard guard(lock_);
    boxes_.push_back(request);
    // The box is recorded before it is answered, so boxes() lists fallback answers too. With
    // answer(2) queued and fallback F, two boxes get 2, then F.
    if (answers_.empty()) return fallback_;
    BoxAnswer next = std::move(answers_.front());
    answers_.pop_front();
    return next;
}

Rect ScriptedDesktop::screen() {
    std::lock_guard guard(lock_);
    return screen_;
}

Point ScriptedDesktop::mousePosition() {
    std::lock_guard guard(lock_);
    return mouse_;
}

std::string ScriptedDesktop::clipboardText() {
    std::lock_guard guard(lock_);
    return clipboard_;
}

void ScriptedDesktop::setClipboardText(const std::string& text) {
    std::lock_guard guard(lock_);
    clipboard_ = text;
}

void ScriptedDesktop::popUp(PopupMenu& menu, Point at) {
    std::lock_guard guard(lock_);
    // Only the menu's name and position are kept, never the menu reference itself.
    menus_.push_back(MenuShown{menu.name(), at});
}

void ScriptedDesktop::showBalloonTip(Control& control, const std::string& title, const std::string& text) {
    std::lock_guard guard(lock_);
    balloons_.push_back(Balloon{control.name(), title, text});
}

}  // namespace vd::ui

namespace vd::ui {

void ScriptedDesktop::setSystemTray(bool present) {
    std::lock_guard guard(lock_);
    systemTray_ = present;
}

bool ScriptedDesktop::hasSystemTray() {
    std::lock_guard guard(lock_);
    return systemTray_;
}

}  // namespace vd::ui
