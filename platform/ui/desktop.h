// What the UI layer needs of the desktop around the windows: modal boxes and
// file dialogs, the screen, the mouse, the clipboard, pop-up menus and balloon
// tips. The programs install the Qt desktop; tests install a script.
#pragma once

#include "platform/ui/types.h"

#include <string>
#include <vector>

namespace vd::ui {

class Control;
class PopupMenu;

enum class BoxKind { Message, Question, OpenFiles, BrowseFolder };

// One box as it was asked for.
struct BoxRequest {
    BoxKind kind = BoxKind::Message;
    std::string text;
    std::string title;
    int style = 0;                     // message boxes
    std::vector<std::string> buttons;  // question boxes
    std::string filter;                // open-file dialogs: "name|*.a;*.b"
    std::string folder;                // file dialogs: where they open; empty: the user's home
};

// What the user answered: a button (message and question boxes, 0 when the box
// was closed without one) or the chosen paths (empty when cancelled).
struct BoxAnswer {
    int button = 0;
    std::vector<std::string> paths;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Modal; called on the UI thread.
    virtual BoxAnswer ask(const BoxRequest& request) = 0;
    virtual Rect screen() = 0;
    virtual Point mousePosition() = 0;
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    virtual void popUp(PopupMenu& menu, Point at) = 0;
    virtual void showBalloonTip(Control& control, const std::string& title, const std::string& text) = 0;
    // Whether a system tray can show a window's icon. UI thread.
    virtual bool hasSystemTray() = 0;
};

Desktop& desktop();
// nullptr goes back to a desktop that answers every box with 0.
void setDesktop(Desktop* desktop);

// A message box's button set, by the Windows style number that callers pass.
namespace box_style {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
}  // namespace box_style
// The button a message box answers with, by its Windows number; 0 when closed without one.
namespace box_button {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kYes = 6;
inline constexpr int kNo = 7;
}  // namespace box_button

// The skinned message box; returns the button pressed. Any thread: from a worker
// it waits for the UI thread's answer.
int skinnedMessageBox(const std::string& text, int style = 0, const std::string& title = "温馨提示：");
// The same box with the given buttons; returns the button chosen, counted from 1 (0: closed).
int skinnedQuestionBox(const std::string& text, const std::string& title, const std::vector<std::string>& buttons);
// The multi-select open-file dialog, opening in `folder` (empty: the user's
// home); the chosen full paths, empty when cancelled.
std::vector<std::string> openFilesDialog(const std::string& title, const std::string& filter,
                                         const std::string& folder = {});
// The folder browser; the chosen folder, empty when cancelled.
std::string browseForFolder(const std::string& title);

Rect screenRect();
bool hasSystemTray();
Point mousePosition();
std::string clipboardText();
void setClipboardText(const std::string& text);                                            // any thread
void showBalloonTip(Control& control, const std::string& title, const std::string& text);  // any thread

}  // namespace vd::ui
