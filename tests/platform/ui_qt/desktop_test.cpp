/*
 * Runs the desktop functions against real Qt widgets. A helper answers the next modal message box
 * by polling for it on a short timer and clicking a button. The tests check the button numbers
 * returned, boxes asked from worker threads, and refreshes that reach a window while a box is up.
 * They also cover turning pipe-separated file filters into Qt filter strings, the screen
 * rectangle, the clipboard across threads and the item a popup menu reports.
 */
#include "common/settings.h"
#include "platform/ui/controls.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace vd::ui::test {
namespace {

using QtDesktopTest = QtFixture;

// Answers the next modal box, once it shows, with the button showing `text`
// or the standard button `standard`, or closes it when neither is given.
void answerNextBox(const QString& text, QMessageBox::StandardButton standard = QMessageBox::NoButton) {
    // The box call blocks while the box is up, so the answer has to come from a timer; polling
    // every 2 ms waits until the box really is the active modal widget.
    auto* poll = new QTimer;
    poll->setInterval(2);
    QObject::connect(poll, &QTimer::timeout, [poll, text, standard] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        if (standard != QMessageBox::NoButton) {
            // A standard button wins when given; if it is missing the test fails, and the box is
            // closed so the call still returns.
            if (QAbstractButton* b = box->button(standard)) return b->click();
            ADD_FAILURE() << "no standard button " << standard;
            return void(box->close());
        }
        if (text.isEmpty()) return void(box->close());
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == text) return b->click();
        ADD_FAILURE() << "no button " << text.toStdString();
        box->close();
    });
    poll->start();
}
void answerNextBox(QMessageBox::StandardButton standard) { answerNextBox(QString(), standard); }

TEST_F(QtDesktopTest, QuestionBoxReturnsTheButtonFromOneAndZeroWhenClosed) {
    answerNextBox("关闭");
    // Buttons are numbered from 1 in the order given, so the second answers 2; a box closed
    // without a button answers 0.
    EXPECT_EQ(skinnedQuestionBox("是否最小化 VEdodor 畅享无限音乐快感？", "温馨提示：", {"最小化", "关闭"}), 2);
    answerNextBox("");
    EXPECT_EQ(skinnedQuestionBox("是否最小化 VEdodor 畅享无限音乐快感？", "温馨提示：", {"最小化", "关闭"}), 0);
}

TEST_F(QtDesktopTest, MessageBoxStylesAnswerWithWindowsButtonIds) {
    using B = QMessageBox::StandardButton;
    struct Case {
        int style;
        B press;  // NoButton: closed
        int id;
    };
    const Case cases[] = {
        {0, B::Ok, 1},  {0, B::NoButton, 0}, {1, B::Ok, 1},     {1, B::Cancel, 2}, {1, B::NoButton, 0},
        {3, B::Yes, 6}, {3, B::No, 7},       {3, B::Cancel, 2}, {4, B::Yes, 6},    {4, B::No, 7},
    };
    for (const Case& c : cases) {
        answerNextBox(c.press);
        EXPECT_EQ(skinnedMessageBox("确定删除 x？ 删除后将无法恢复", c.style, "告警 :"), c.id)
            << "style " << c.style << " pressing " << c.press;
    }
}

TEST_F(QtDesktopTest, BoxAskedFromAWorkerIsShownOnTheUiThreadAndAnswered) {
    int answer = -1;
    std::atomic<bool> done{false};
    answerNextBox(QMessageBox::Ok);
    std::thread worker([&] {
        answer = skinnedMessageBox("登录失败，请检查网络链接是否正常！");
        done = true;
    });
    bool finished = waitFor([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(answer, 1);
}

// A worker's box is up while a window shows: the window is drawn all the same.
// Both come in one pass of the loop, the box first, as at the player's start
// when its update check fails while its main window fills.
TEST_F(QtDesktopTest, AWorkersBoxLeavesTheWindowsBehindItRefreshing) {
    Window window(WindowSpec{"窗口", Rect{10, 10, 400, 300}});
    Label label(window, "标签", Rect{8, 8, 200, 20}, "旧");
    ViewGuard view(window);
    auto* q = qobject_cast<QLabel*>(widgetOf(label));
    ASSERT_NE(q, nullptr);

    settle();
    ASSERT_EQ(loop_.queued(), 0u);
    std::atomic<bool> answered{false};
    std::thread worker([&] {
        skinnedMessageBox("请检查您的网络是否故障！", 0, "网络故障");
        answered = true;
    });
    // The box's task is queued before the refresh behind it, and the UI thread runs
    // no event until both are.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loop_.queued() == 0 && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
    // Exactly one queued task here means the box was asked for on its own, before the refresh is
    // added.
    const bool boxQueued = loop_.queued() == 1;
    std::thread([&] { label.setText("新"); }).join();
    // Text set from a worker queues a refresh behind the box's task.
    const bool refreshBehind = loop_.queued() > 1;

    // While the box is up: the new text shows, or after a second the box is closed.
    bool boxShown = false, drawnWhileUp = false;
    QElapsedTimer since;
    since.start();
    auto* watch = new QTimer;
    watch->setInterval(2);
    QObject::connect(watch, &QTimer::timeout, [&, watch] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        boxShown = true;
        drawnWhileUp = q->text() == "新";
        // The box is kept up until the new text shows, or for at most one second, so a refresh
        // held back behind the box is caught.
        if (!drawnWhileUp && since.elapsed() < 1000) return;
        watch->stop();
        watch->deleteLater();
        box->close();
    });
    watch->start();
    const bool done = waitFor([&] { return answered.load(); }, 5000);
    worker.join();
    ASSERT_TRUE(boxQueued) << "the box was not asked for alone";
    ASSERT_TRUE(refreshBehind) << "the new text asked for no refresh";
    EXPECT_TRUE(done);
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(drawnWhileUp) << "the refresh waited for the box";
}

TEST_F(QtDesktopTest, OpenFileFiltersBecomeQtFilters) {
    struct Case {
        std::string windows;
        QString qt;
    };
    const Case cases[] = {
        {"10多种音频文件|*.mp3;*.mp4;*.m4a", "10多种音频文件 (*.mp3 *.mp4 *.m4a)"},
        {"支持文件(jpg;gif)|*.jpg;*.gif|", "支持文件(jpg;gif) (*.jpg *.gif)"},
        {"音频|*.mp3|全部|*.*", "音频 (*.mp3);;全部 (*.*)"},
        {"", ""},
        {"没有图样|", ""},
    };
    // A filter is pairs of description and patterns split by '|', with patterns split by ';'. Each
    // pair becomes "description (patterns)" and pairs are joined by ";;". A trailing '|' is
    // ignored, and a description with no pattern gives an empty filter.
    for (const Case& c : cases) EXPECT_EQ(qtFileFilter(c.windows), c.qt) << c.windows;
}

TEST_F(QtDesktopTest, ScreenIsTheRealOneOrUnderOffscreenTheSettingsOne) {
    settings::set("ui.screen_width", "1024");
    settings::set("ui.screen_height", "768");
    Rect screen = screenRect();
    // Defaults are restored right after reading, so the size set here reaches no other test.
    settings::resetToDefaults();
    if (QGuiApplication::platformName() == "offscreen") {
        EXPECT_EQ(screen, (Rect{0, 0, 1024, 768}));
    } else {
        QRect real = QGuiApplication::primaryScreen()->geometry();
        EXPECT_EQ(screen, (Rect{real.x(), real.y(), real.width(), real.height()}));
    }
}

TEST_F(QtDesktopTest, ClipboardWrittenFromAWorkerReadsBackOnEveryThread) {
    std::thread([] { setClipboardText("http://127.0.0.1:6875/song.mp3?t=1"); }).join();
    // A write from a worker may land later, so the test waits for it before reading back.
    ASSERT_TRUE(waitFor([] { return clipboardText() == "http://127.0.0.1:6875/song.mp3?t=1"; }));
    std::string fromWorker;
    std::thread([&] { fromWorker = clipboardText(); }).join();
    EXPECT_EQ(fromWorker, "http://127.0.0.1:6875/song.mp3?t=1");
}

TEST_F(QtDesktopTest, PopUpMenuReportsTheItemChosenFromOne) {
    PopupMenu menu("文件", {"下载", "收藏"});
    std::vector<int> chosen;
    menu.onItemChosen = [&](int item) { chosen.push_back(item); };
    // popUp blocks until a choice is made, so the choice comes from a zero-delay timer that runs
    // once the menu shows.
    QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        shown->setActiveAction(shown->actions().at(1));
        QTest::keyClick(shown, Qt::Key_Return);
    });
    menu.popUp(Point{20, 20});
    // Choosing the second action reports 2, since items are numbered from 1.
    EXPECT_EQ(chosen, std::vector<int>{2});
}

}  // namespace
}  // namespace vd::ui::test
