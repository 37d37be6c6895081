// The desktop of headless runs and tests: boxes are answered from a script and
// every box is recorded; the screen size comes from the settings.
#pragma once

#include "platform/ui/desktop.h"

#include <deque>
#include <mutex>

namespace vd::ui {

class ScriptedDesktop final : public Desktop {
public:
    struct Balloon {
        std::string control;
        std::string title;
        std::string text;
    };
    struct MenuShown {
        std::string menu;
        Point at;
    };

    // Installs itself; the previous desktop comes back when it is destroyed.
    ScriptedDesktop();
    ~ScriptedDesktop() override;

    // Answers for the next boxes, in order; when none is queued a box gets `fallback`.
    void answer(int button);
    void answerPaths(std::vector<std::string> paths);
    void setFallback(BoxAnswer fallback);
    std::vector<BoxRequest> boxes() const;
    void setScreen(Rect screen);
    void setMouse(Point at);
    // Whether the desktop has a system tray; it has one until told otherwise.
    void setSystemTray(bool present);

    std::vector<Balloon> balloons() const;
    std::vector<MenuShown> menus() const;

    BoxAnswer ask(const BoxRequest& request) override;
    Rect screen() override;
    Point mousePosition() override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    void popUp(PopupMenu& menu, Point at) override;
    void showBalloonTip(Control& control, const std::string& title, const std::string& text) override;
    bool hasSystemTray() override;

private:
    mutable std::mutex lock_;
    std::deque<BoxAnswer> answers_;
    BoxAnswer fallback_;
    std::vector<BoxRequest> boxes_;
    std::vector<Balloon> balloons_;
    std::vector<MenuShown> menus_;
    Rect screen_;
    Point mouse_;
    std::string clipboard_;
    bool systemTray_ = true;
};

}  // namespace vd::ui
