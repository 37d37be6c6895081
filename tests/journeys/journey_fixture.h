// A journey: the player as the program binds it (the online module and the
// downloads module on the real download engine), every window shown through
// the Qt view (offscreen), against the stand-in server (one per suite), with
// the scripted desktop answering boxes, the in-memory keyring, real threads and
// the fake clock. A person's input goes to the Qt widget of a control:
//
//   click(control)                 a left click in the middle of its widget
//   clickCell / doubleClick(list, row, column), clickRow / doubleClick(tree, row)
//   type(edit, text)               click into the box, replace what it holds, click away
//   pressKey(control, Qt::Key_Return)
//   choose(listBox, "text"), choose(tabControl, page), choose(comboBox, index),
//   choose(menu, "item")           (the menu must have popped up)
//
// Each of them throws JourneyFault when a person could not do it: the window
// is hidden, the control hidden, covered by another or disabled for good, a
// row not shown. Boxes
// are answered through `desktop` (answer, answerPaths) before the input that
// brings them. waitFor(pred) pumps the UI loop and Qt's events until pred
// holds; waitTicking(pred) also moves the fake clock on, so the player's timers
// tick (the progress of a song, the heartbeat). hearSound(frequency) tells
// whether SDL's disk driver has written sound (of that tone) since forgetSound().
// startPlayer / endPlayer start and end the player over the same folders, as
// two runs of the program; userExit(action) runs an input that ends the
// program through the user's own exit and catches the recorded exit.
#pragma once

#include "common/ini.h"
#include "common/settings.h"
#include "downloads/downloads_module.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/online_module.h"
#include "online/session/channel_link.h"
#include "platform/http/curl_download_engine.h"
#include "platform/process/process.h"
#include "platform/ui/qt/view_factory.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/memory_store.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace vd::test {

struct JourneyFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Journey : public PlayerFixture {
protected:
    static void SetUpTestSuite() { server = new DevServerProcess; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    Journey() {
        EXPECT_TRUE(server && server->running()) << (server ? server->error() + server->log() : "");
        // The server's stream tokens hold the hour, from its real clock: the fake
        // clock starts twenty minutes back, so its hour is the server's or the one
        // before, both taken, while a journey moves it on by a few minutes.
        std::time_t back = std::time(nullptr) - 20 * 60;
        std::tm t{};
        localtime_r(&back, &t);
        clock.setLocal(DateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
        settings::set("server.port", std::to_string(server->tcpPort()));
        settings::set("server.web_port", std::to_string(server->webPort()));
        settings::set("audio.driver", "disk");
        ::setenv("SDL_DISKAUDIOFILE", soundFile().c_str(), 1);
        secret::setStore(&keyring);
        useRealThreads();
        loop.setStallProbe(&stalls);
        startPlayer();
    }
    ~Journey() override {
        endPlayer();
        loop.setStallProbe(nullptr);
        printStalls();
        secret::setStore(nullptr);
        settings::resetToDefaults();
    }

    // ---- The program's runs -------------------------------------------------

    // Starts the player as the launcher does: a live launcher recorded in "sn"
    // (which the player ends), then the program's own start until its main
    // window shows (after the server's connect). False when the player ended
    // itself on the way (see `exits` and the boxes).
    bool startPlayer() {
        link = std::make_unique<online::ChannelLink>();
        online = std::make_unique<online::OnlineModule>(*link);
        downloads = std::make_unique<downloads::DownloadsModule>(engine, dataFolder());
        makePlayer({.modules = {online.get(), downloads.get()}});
        attached = ui::allWindows();
        for (ui::Window* w : attached) ui::attachView(*w);
        std::filesystem::copy_file("/bin/sleep", software / "岚川VEdodor",
                                   std::filesystem::copy_options::overwrite_existing);
        int launcher = process::startDetached((software / "岚川VEdodor").string(), {"30"});
        ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));
        bool started = true;
        auto begin = std::chrono::steady_clock::now();
        try {
            player->start();
            started = waitFor([&] { return main().visible(); });
        } catch (const hooks::ProcessExit&) {
            started = false;
        }
        startUps.push_back(std::chrono::steady_clock::now() - begin);
        process::kill(launcher);
        ::waitpid(launcher, nullptr, 0);
        settle();
        return started;
    }
    // The orderly end of the program (its tear-down), then the objects go; the
    // folders, the keyring and the server's data stay for the next start.
    void endPlayer() {
        if (!player) return;
        if (!ended) {
            auto begin = std::chrono::steady_clock::now();
            try {
                hooks::endProgram(0);
            } catch (const hooks::ProcessExit&) {}
            ends.push_back(std::chrono::steady_clock::now() - begin);
        }
        dropPlayer();
    }
    // Runs an input that ends the program through the user's own exit ("关闭",
    // "退出"): true when it did. The player's objects go; startPlayer starts again.
    bool userExit(const std::function<void()>& action) {
        std::size_t before = exits.size();
        try {
            action();
        } catch (const hooks::ProcessExit&) {}
        bool exited = exits.size() > before;
        if (exited) {
            ended = true;
            dropPlayer();
        }
        return exited;
    }

    // ---- What a person sees -------------------------------------------------

    MainWindow& main() { return windows->mainWindow; }
    InfoCenterWindow& info() { return windows->infoCenterWindow; }
    SearchResultsWindow& results() { return windows->searchResultsWindow; }
    TrayPopupWindow& tray() { return windows->trayPopupWindow; }
    // A catalogue list by its number (1..6, the tabs of 选择夹副 and the trend list).
    ui::ListView& catalogueList(int k) { return *online->pages().listView(k); }
    std::string lastBox() const { return desktop.boxes().empty() ? "" : desktop.boxes().back().text; }
    bool waitForBox(const std::string& text) {
        return waitFor([&] {
            for (const ui::BoxRequest& box : desktop.boxes())
                if (box.text == text) return true;
            return false;
        });
    }

    // The widget a person sees for a control; throws when there is none, it is
    // hidden (or its window is) or another widget lies over its middle.
    QWidget* widget(const ui::Control& control) {
        settle();
        QWidget* w = ui::widgetOf(control);
        if (!w) throw JourneyFault(control.name() + ": no widget");
        if (!w->isVisible()) throw JourneyFault(control.name() + ": not visible");
        if (w->window()->isMinimized()) throw JourneyFault(control.name() + ": its window is minimised");
        return w;
    }
    // Throws when the point (in w's coordinates) shows another widget than w or one of its children.
    static void expectOnTop(const std::string& name, QWidget* w, QPoint at) {
        if (!w->rect().contains(at)) throw JourneyFault(name + ": the point lies outside the widget");
        QWidget* top = w->window();
        QWidget* hit = top->childAt(w->mapTo(top, at));
        if (hit != w && !w->isAncestorOf(hit))
            throw JourneyFault(name + ": covered by " +
                               (hit ? hit->metaObject()->className() : std::string("nothing")) + " " +
                               (hit ? hit->objectName().toStdString() : std::string()));
    }

    // ---- A person's input ---------------------------------------------------

    // A person waits a moment for a greyed control to come alive, then gives up.
    void click(ui::Control& control) {
        QWidget* w = widget(control);
        if (!waitFor([&] { return w->isEnabled(); }, std::chrono::seconds(5)))
            throw JourneyFault(control.name() + ": stays disabled");
        QPoint at = w->rect().center();
        expectOnTop(control.name(), w, at);
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        settle();
    }
    void clickCell(ui::ListView& list, int row, int column) { mouseOnCell(list, row, column, false); }
    void doubleClick(ui::ListView& list, int row, int column) { mouseOnCell(list, row, column, true); }
    // Row and column as the tree's own numbers (column 0: the middle of the row's text).
    void clickRow(ui::TreeList& tree, int row, int column = 0) { mouseOnRow(tree, row, column, false); }
    void doubleClick(ui::TreeList& tree, int row, int column = 0) { mouseOnRow(tree, row, column, true); }

    void type(ui::EditBox& edit, const std::string& text) {
        auto* line = qobject_cast<QLineEdit*>(widget(edit));
        if (!line) throw JourneyFault(edit.name() + ": not a line edit");
        typeInto(edit.name(), line, line, !line->text().isEmpty(), text);
    }
    void pressKey(ui::Control& control, Qt::Key key) {
        QWidget* w = widget(control);
        activate(w);
        w->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w, key);
        settle();
    }

    void choose(ui::ListBox& box, const std::string& text) {
        auto* list = qobject_cast<QListWidget*>(widget(box));
        if (!list) throw JourneyFault(box.name() + ": not a list");
        QList<QListWidgetItem*> found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
        if (found.isEmpty()) throw JourneyFault(box.name() + ": no item \"" + text + "\" shown");
        list->scrollToItem(found.front());
        QPoint at = list->visualItemRect(found.front()).center();
        expectOnTop(box.name(), list->viewport(), at);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    void choose(ui::TabControl& tabs, int page) {
        QTabBar* bar = widget(tabs)->findChild<QTabBar*>();
        if (!bar || page < 1 || page > bar->count()) throw JourneyFault(tabs.name() + ": no such tab");
        QPoint at = bar->tabRect(page - 1).center();
        expectOnTop(tabs.name(), bar, at);
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        settle();
    }
    // The item at `index` (from 0) picked from the drop-down list.
    void choose(ui::ComboBox& combo, int index) {
        auto* q = qobject_cast<QComboBox*>(widget(combo));
        if (!q || index < 0 || index >= q->count()) throw JourneyFault(combo.name() + ": no such item");
        expectOnTop(combo.name(), q, q->rect().center());
        q->setCurrentIndex(index);
        emit q->activated(index);
        settle();
    }
    // An item of a menu that popped up (the desktop shows menus).
    void choose(ui::PopupMenu& menu, const std::string& item) {
        std::vector<ui::ScriptedDesktop::MenuShown> shown = desktop.menus();
        if (shown.empty() || shown.back().menu != menu.name()) throw JourneyFault(menu.name() + ": not popped up");
        std::vector<std::string> items = menu.items();
        auto at = std::find(items.begin(), items.end(), item);
        if (at == items.end()) throw JourneyFault(menu.name() + ": no item \"" + item + "\"");
        menu.choose(static_cast<int>(at - items.begin()) + 1);
        settle();
    }

    // ---- Waiting --------------------------------------------------------------

    // Pumps the UI loop and Qt's events until pred holds; false on time-out.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        return pumpUntil(pred, timeout, 0);
    }
    // The same while the fake clock moves on by stepMs at each round.
    bool waitTicking(const std::function<bool()>& pred, std::uint32_t stepMs = 100,
                     std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
        return pumpUntil(pred, timeout, stepMs);
    }
    // Runs what is due now: the loop's posts and Qt's events.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            loop.pump();
            QCoreApplication::processEvents();
        }
    }

    // ---- What is heard ----------------------------------------------------------

    std::string soundFile() const { return dir.file("heard.raw"); }
    // Forgets what was heard so far.
    void forgetSound() {
        std::error_code ignored;
        std::filesystem::resize_file(soundFile(), 0, ignored);
    }
    // Waits until a tenth of a second of sound (not silence) was heard since
    // forgetSound; with a frequency, sound of that tone.
    bool hearSound(double frequency = 0, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return waitTicking(
            [&] {
                std::vector<double> left = leftChannel(readAll(soundFile()));
                auto first = std::find_if(left.begin(), left.end(), [](double x) { return std::abs(x) > 0.05; });
                if (left.end() - first < 2 * 4410) return false;
                if (frequency <= 0) return true;
                std::vector<double> window(first + 2048, first + 2048 + 4410);
                double tone = toneStrength(window, frequency);
                return tone > 0.05 && tone > 4 * toneStrength(window, frequency * 1.37);
            },
            100, timeout);
    }

    std::string dataFolder() const { return dir.file("Data"); }

    static DevServerProcess* server;
    secret::MemoryStore keyring;
    http::CurlDownloadEngine engine;
    std::unique_ptr<online::ChannelLink> link;
    std::unique_ptr<online::OnlineModule> online;
    std::unique_ptr<downloads::DownloadsModule> downloads;

private:
    bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout, std::uint32_t stepMs) {
        auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            settle();
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            if (stepMs) loop.advance(stepMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static void activate(QWidget* w) {
        QWidget* top = w->window();
        if (QApplication::activeWindow() == top) return;
        top->activateWindow();
        QApplication::setActiveWindow(top);
        if (!QTest::qWaitForWindowActive(top, 1000)) throw JourneyFault("a window that does not become active");
    }
    void mouse(QWidget* target, QPoint at, bool twice) {
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        if (!twice) return;
        // The second click of a double click arrives as a double-click press.
        QMouseEvent press(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    void mouseOnCell(ui::ListView& list, int row, int column, bool twice) {
        auto* table = qobject_cast<QTableWidget*>(widget(list));
        if (!table) throw JourneyFault(list.name() + ": not a table");
        if (row < 1 || row > table->rowCount() || column < 1 || column > table->columnCount())
            throw JourneyFault(list.name() + ": cell " + std::to_string(row) + "," + std::to_string(column) +
                               " not shown");
        QModelIndex index = table->model()->index(row - 1, column - 1);
        table->scrollTo(index);
        QPoint at = table->visualRect(index).center();
        expectOnTop(list.name(), table->viewport(), at);
        mouse(table->viewport(), at, twice);
        settle();
    }
    void mouseOnRow(ui::TreeList& tree, int row, int column, bool twice) {
        auto* area = qobject_cast<QScrollArea*>(widget(tree));
        if (!area || !area->widget()) throw JourneyFault(tree.name() + ": not a tree");
        ui::TreeList::State s = tree.snapshot();
        if (row < 1 || row > static_cast<int>(s.rows.size())) throw JourneyFault(tree.name() + ": row not shown");
        int rowHeight = 0;
        for (const ui::TreeColumn& c : s.columns) rowHeight = std::max(rowHeight, c.rect.top + c.rect.height);
        if (rowHeight <= 0) rowHeight = 20;
        QPoint at(area->widget()->width() / 2, (row - 1) * rowHeight + rowHeight / 2);
        if (column >= 1 && column <= static_cast<int>(s.columns.size())) {
            const ui::Rect& r = s.columns[column - 1].rect;
            at = QPoint(r.left + r.width / 2, (row - 1) * rowHeight + r.top + r.height / 2);
        }
        area->ensureVisible(at.x(), at.y(), 0, rowHeight);
        settle();
        expectOnTop(tree.name(), area->widget(), at);
        mouse(area->widget(), at, twice);
        settle();
    }
    void dropPlayer() {
        if (link) {
            link->disconnect();
            waitFor([&] { return link->idle(); });  // a box a handler shows is answered
        }
        joinThreads();
        settle();
        for (ui::Window* w : attached) ui::detachView(*w);
        attached.clear();
        settle();
        player.reset();
        online.reset();
        downloads.reset();
        link.reset();
        ended = false;
    }

    // How long the UI thread kept work waiting in this journey, printed at its end (never
    // asserted: a figure, not a test). The program's start and its orderly end run
    // before and after its loop; they are printed apart, each as one piece of work.
    void printStalls() {
        using ms = std::chrono::duration<double, std::milli>;
        auto list = [](const std::vector<std::chrono::steady_clock::duration>& runs) {
            std::string text;
            for (auto run : runs) text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(ms(run).count()));
            return text.empty() ? std::string("-") : text;
        };
        ui::StallProbe::Figures f = stalls.figures();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::printf("[ UI stalls ] %s.%s: longest %.1f ms, p99 %.2f ms over %zu; start-up %s ms, end %s ms\n",
                    test ? test->test_suite_name() : "?", test ? test->name() : "?", ms(f.longest).count(),
                    ms(f.p99).count(), f.samples, list(startUps).c_str(), list(ends).c_str());
        for (const auto& named : f.worst)
            std::printf("[ UI stalls ]   %7.1f ms  %s\n", ms(named.took).count(), named.what.c_str());
    }

    ui::StallProbe stalls;
    std::vector<std::chrono::steady_clock::duration> startUps, ends;
    std::vector<ui::Window*> attached;  // the windows given a view
    bool ended = false;                 // the program ended through the user's exit

protected:
    // type() for a box of several lines (a QPlainTextEdit).
    void typeLines(ui::EditBox& edit, const std::string& text) {
        auto* box = qobject_cast<QPlainTextEdit*>(widget(edit));
        if (!box) throw JourneyFault(edit.name() + ": not a box of several lines");
        typeInto(edit.name(), box, box->viewport(), !box->toPlainText().isEmpty(), text);
    }

private:
    // A person types into a box: clicks into its area, replaces what it holds
    // (as after selecting it all), then types key by key, with the loop running
    // between them as a person's do; Chinese comes from the input method, a
    // committed character at a time. Then the person clicks elsewhere.
    void typeInto(const std::string& name, QWidget* box, QWidget* area, bool holdsText, const std::string& text) {
        activate(box);
        expectOnTop(name, area, area->rect().center());
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        if (!box->hasFocus()) throw JourneyFault(name + ": a click does not give it the focus");
        settle();
        if (holdsText) {
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            settle();
        }
        for (QChar c : QString::fromStdString(text)) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(box, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(box, &commit);
            }
            settle();
        }
        box->clearFocus();
        settle();
    }
};

inline DevServerProcess* Journey::server = nullptr;

}  // namespace vd::test
