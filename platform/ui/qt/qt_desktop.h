// The desktop of the programs: Qt's message boxes, file dialogs, screen,
// cursor, clipboard, pop-up menus and tool tips.
#pragma once

#include "platform/ui/desktop.h"

#include <QString>

#include <memory>
#include <mutex>

class QObject;

namespace vd::ui {

class QtDesktop final : public Desktop {
public:
    // Installs itself; the empty desktop comes back when it is destroyed.
    // Make it on the UI thread once the QApplication exists.
    QtDesktop();
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    // Modal, UI thread only (skinnedMessageBox and the others bring workers' boxes there).
    BoxAnswer ask(const BoxRequest& request) override;
    // Any thread; away from the UI thread they give what the UI thread saw last.
    Rect screen() override;
    Point mousePosition() override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    void popUp(PopupMenu& menu, Point at) override;
    void showBalloonTip(Control& control, const std::string& title, const std::string& text) override;
    bool hasSystemTray() override;

private:
    std::unique_ptr<QObject> context_;
    std::mutex lock_;
    Rect screen_;
    Point mouse_;
    std::string clipboard_;
};

// An open-file filter "name|*.a;*.b" (pairs may repeat, a trailing "|" is
// allowed) as Qt writes it: "name (*.a *.b)", pairs joined by ";;".
QString qtFileFilter(const std::string& filter);

// The answer of a message box: the Windows button id (IDOK 1, IDCANCEL 2,
// IDYES 6, IDNO 7) of the standard button pressed, 0 for none.
int windowsButtonId(int qtStandardButton);

}  // namespace vd::ui
