/*
 * Provides desktop services on Qt: message and question boxes, file and folder dialogs, pop-up
 * menus, balloon tips, the screen rectangle, the mouse position and the clipboard. Screen, mouse
 * and clipboard values are cached under lock_. The UI thread reads Qt and refreshes the cache;
 * other threads get the last cached value, and a worker's clipboard write is posted to the UI
 * thread. The constructor fills the cache for screen and clipboard and installs the desktop, which
 * the destructor removes. Boxes run modally and answer themselves when ui.answer_boxes is 1.
 */
#include "platform/ui/qt/qt_desktop.h"

#include "common/settings.h"
#include "platform/ui/loop.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/qt/qt_convert.h"
#include "platform/ui/qt/system_tray.h"
#include "platform/ui/qt/view_factory.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <cstdio>

namespace vd::ui {
namespace {

bool onUiThread() {
    // Without an application, no thread counts as the UI thread.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

Rect liveScreen() {
    QScreen* primary = QGuiApplication::primaryScreen();
    // The offscreen platform's screen is a made-up one; the settings say what to pretend.
    if (!primary || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return Rect{0, 0, static_cast<int>(settings::integer("ui.screen_width")),
                    static_cast<int>(settings::integer("ui.screen_height"))};
    QRect g = primary->geometry();
    return Rect{g.x(), g.y(), g.width(), g.height()};
}

// Where no one can answer (tests, headless runs) the box says what it showed
// and answers itself once its own loop runs: `answer` is pressed, or none.
void answerByItself(QMessageBox& box, QAbstractButton* answer) {
    // Any other value leaves the box waiting for a person.
    if (settings::integer("ui.answer_boxes") != 1) return;
    std::fprintf(stderr, "box: %s: %s\n", box.windowTitle().toStdString().c_str(), box.text().toStdString().c_str());
    // A zero-delay timer fires only once exec's own loop runs; the box as context ties the timer
    // to it.
    QTimer::singleShot(0, &box, [&box, answer] {
        // With no answer the box is rejected, so no button counts as pressed.
        if (answer) answer->click();
        else box.reject();
    });
}

// Records the button the user pressed; closing the box presses none.
QAbstractButton* runBox(QMessageBox& box, QAbstractButton* answer) {
    QAbstractButton* pressed = nullptr;
    // Closing without a button leaves pressed null, which callers read as no answer.
    QObject::connect(&box, &QMessageBox::buttonClicked, [&pressed](QAbstractButton* b) { pressed = b; });
    answerByItself(box, answer);
    box.exec();
    return pressed;
}

int messageBox(const BoxRequest& request) {
    QMessageBox box;
    box.setWindowTitle(toQt(request.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(toQt(request.text));
    // The button set of the Windows style number; its other bits (icons) are not shown.
    switch (request.style & 0x0F) {
    case box_style::kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case box_style::kYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case box_style::kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    // Any other button-set number, 0 included, shows OK alone.
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // When boxes answer themselves, the first of the box's buttons is pressed.
    QAbstractButton* pressed = runBox(box, box.buttons().value(0));
    // Pressing Yes gives kYes; closing the box gives 0.
    return pressed ? windowsButtonId(box.standardButton(pressed)) : 0;
}

int questionBox(const BoxRequest& request) {
    QMessageBox box;
    box.setWindowTitle(toQt(request.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(toQt(request.text));
    std::vector<QAbstractButton*> buttons;
    for (const std::string& text : request.buttons)
        buttons.push_back(box.addButton(toQt(text), QMessageBox::ActionRole));
    // A hidden escape button lets the box be closed (or escaped) without choosing.
    QPushButton* closer = box.addButton(QMessageBox::Cancel);
    closer->hide();
    box.setEscapeButton(closer);
    // The first given button answers by itself; with no buttons the box is rejected.
    QAbstractButton* pressed = runBox(box, buttons.empty() ? nullptr : buttons.front());
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == pressed) return static_cast<int>(i) + 1;
    return 0;
}

// Never the program's own folder by default: the user's files are elsewhere.
QString startFolder(const BoxRequest& request) {
    return request.folder.empty() ? QDir::homePath() : toQt(request.folder);
}

}  // namespace

int windowsButtonId(int button) {
    switch (button) {
    // Qt's standard buttons map to Windows button ids; any other button gives 0.
    case QMessageBox::Ok: return box_button::kOk;
    case QMessageBox::Cancel: return box_button::kCancel;
    case QMessageBox::Yes: return box_button::kYes;
    case QMessageBox::No: return box_button::kNo;
    default: return 0;
    }
}

// Turns "description|patterns" pairs into Qt filters: "Text|*.txt; *.log|All|*.*" becomes "Text
// (*.txt *.log);;All (*.*)". A final description with no pattern part is dropped by the i + 1 <
// size test.
QString qtFileFilter(const std::string& filter) {
    QStringList parts = toQt(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // Drops patterns left empty after trimming, such as the blank in "*.txt; ;"; a pair with
        // none left is skipped.
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        filters << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

QtDesktop::QtDesktop() : context_(std::make_unique<QObject>()) {
    screen_ = liveScreen();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard_ = fromQt(clipboard->text());
    // Workers read the clipboard from this copy; Qt's clipboard is the UI thread's.
    QObject::connect(clipboard, &QClipboard::dataChanged, context_.get(), [this, clipboard] {
        // Qt's clipboard is read before the lock is taken, so no Qt call runs under it.
        std::string text = fromQt(clipboard->text());
        std::lock_guard guard(lock_);
        clipboard_ = std::move(text);
    });
    setDesktop(this);
}

QtDesktop::~QtDesktop() { setDesktop(nullptr); }

BoxAnswer QtDesktop::ask(const BoxRequest& request) {
    BoxAnswer answer;
    switch (request.kind) {
    case BoxKind::Message: answer.button = messageBox(request); break;
    case BoxKind::Question: answer.button = questionBox(request); break;
    case BoxKind::OpenFiles:
        // A cancelled dialog returns no names and leaves paths empty.
        for (const QString& path : QFileDialog::getOpenFileNames(nullptr, toQt(request.title), startFolder(request),
                                                                 qtFileFilter(request.filter)))
            answer.paths.push_back(fromQt(path));
        break;
    case BoxKind::BrowseFolder: {
        QString folder = QFileDialog::getExistingDirectory(nullptr, toQt(request.title), startFolder(request));
        // An empty folder means the dialog was cancelled, and paths stays empty.
        if (!folder.isEmpty()) answer.paths.push_back(fromQt(folder));
        break;
    }
    }
    return answer;
}

Rect QtDesktop::screen() {
    // Off the UI thread, the value last read on it is returned, starting with the constructor's.
    if (!onUiThread()) {
        std::lock_guard guard(lock_);
        return screen_;
    }
    Rect now = liveScreen();
    std::lock_guard guard(lock_);
    screen_ = now;
    return now;
}

Point QtDesktop::mousePosition() {
    // Workers get the position the UI thread last read; before any such read, it is the member's
    // initial value.
    if (!onUiThread()) {
        std::lock_guard guard(lock_);
        return mouse_;
    }
    QPoint p = QCursor::pos();
    std::lock_guard guard(lock_);
    mouse_ = Point{p.x(), p.y()};
    return mouse_;
}

std::string QtDesktop::clipboardText() {
    if (onUiThread()) {
        std::string text = fromQt(QGuiApplication::clipboard()->text());
        std::lock_guard guard(lock_);
        clipboard_ = text;
        return text;
    }
    std::lock_guard guard(lock_);
    return clipboard_;
}

void QtDesktop::setClipboardText(const std::string& text) {
    if (!onUiThread()) {
        // Without a loop, a worker's write is dropped. With one it is posted and replayed through
        // desktop() on the UI thread, so the cache changes only when that task runs.
        if (hasLoop()) loop().post([text] { desktop().setClipboardText(text); });
        return;
    }
    {
        std::lock_guard guard(lock_);
        clipboard_ = text;
    }
    QGuiApplication::clipboard()->setText(toQt(text));
}

void QtDesktop::popUp(PopupMenu& menu, Point at) {
    QMenu qmenu;
    std::vector<QAction*> actions;
    for (const std::string& item : menu.items()) actions.push_back(qmenu.addAction(toQt(item)));
    // exec blocks until an item is chosen or the menu is dismissed. A dismissal matches no action,
    // so nothing is chosen.
    QAction* chosen = qmenu.exec(QPoint(at.x, at.y));
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i] == chosen) menu.choose(static_cast<int>(i) + 1);
}

bool QtDesktop::hasSystemTray() { return systemTrayAvailable(); }

void QtDesktop::showBalloonTip(Control& control, const std::string& title, const std::string& text) {
    QWidget* widget = widgetOf(control);
    // A control with no widget shows no tip.
    if (!widget) return;
    // Tool tips read markup; these texts are plain.
    QString body = toQt(text).toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    QString tip = title.empty() ? body : QStringLiteral("<b>%1</b><br>%2").arg(toQt(title).toHtmlEscaped(), body);
    // The tip appears at the widget's centre, mapped to screen coordinates.
    QToolTip::showText(widget->mapToGlobal(widget->rect().center()), tip, widget);
}

}  // namespace vd::ui
