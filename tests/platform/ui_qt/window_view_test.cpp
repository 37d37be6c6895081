/*
 * Checks that a Qt view attached to a model Window mirrors it. Model calls made on any thread
 * reach the frame widget, and user actions on the frame flow back into the model's state and event
 * callbacks. Each test attaches a view through a guard, then makes model calls or direct QWidget
 * calls. It runs settle() or waitFor() so queued UI work is done before checking. The top-level
 * frame is reached as the window of the label's widget. LaterViewGuard covers windows whose
 * widgets are made only when they are first needed.
 */
#include "platform/ui/controls.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace vd::ui::test {
namespace {

class WindowViewTest : public QtFixture {
protected:
    // widgetOf(label_) is null while the window has no widgets (see the later-view tests), so
    // frame() may only be called once a view has built them.
    QWidget* frame() { return widgetOf(label_)->window(); }

    // Rect is left, top, width, height, as the 978x603 size and the (100, 120) position checks
    // below show.
    Window window_{WindowSpec{"岚川DJ音乐-播放器", Rect{50, 50, 978, 603}}};
    // Declared after window_, which it is built into, so window_ must stay the earlier member.
    Label label_{window_, "标签", Rect{0, 0, 10, 10}};
};

TEST_F(WindowViewTest, FrameFollowsTheModelFromAnyThread) {
    ViewGuard view(window_);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_EQ(frame()->windowTitle(), "岚川DJ音乐-播放器");
    EXPECT_EQ(frame()->size(), QSize(978, 603));

    // The worker is joined before any check, but the frame only follows once the UI thread runs
    // the queued work, hence waitFor rather than a plain check.
    std::thread([&] {
        window_.show();
        window_.setCaption("专辑");
        window_.move(100, 120);
        window_.setAlpha(128);
        window_.setOnTaskbar(false);
    }).join();
    // ASSERT so the following checks are not run against a frame that never appeared.
    ASSERT_TRUE(waitFor([&] { return frame()->isVisible(); }));
    EXPECT_EQ(frame()->windowTitle(), "专辑");
    EXPECT_EQ(frame()->pos(), QPoint(100, 120));
    // Alpha 128 of 255 gives an opacity of about 0.502; the 0.01 tolerance allows for rounding in
    // the platform's opacity.
    EXPECT_NEAR(frame()->windowOpacity(), 128 / 255.0, 0.01);
    // Taking the window off the taskbar shows up as the Qt::Tool window type.
    EXPECT_EQ(frame()->windowType(), Qt::Tool);

    window_.hide();
    settle();
    EXPECT_FALSE(frame()->isVisible());
}

TEST_F(WindowViewTest, ClosingAsksTheModelWhichMayRefuse) {
    int asked = 0;
    bool allow = false;
    // The callback's return value decides the close; it is counted so each close is seen to ask
    // exactly once.
    window_.onCloseRequest = [&] {
        ++asked;
        return allow;
    };
    ViewGuard view(window_);
    window_.show();
    settle();
    // Refused: the model is asked once, the frame stays up and the model is not destroyed.
    frame()->close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_FALSE(window_.destroyed());

    allow = true;
    frame()->close();
    settle();
    EXPECT_TRUE(window_.destroyed());
    EXPECT_FALSE(frame()->isVisible());
}

TEST_F(WindowViewTest, UserMovesAndMinimisingReachTheEventsButOurOwnChangesDoNot) {
    int moved = 0, deactivated = 0;
    window_.onMoved = [&] { ++moved; };
    window_.onDeactivated = [&] { ++deactivated; };
    ViewGuard view(window_);
    window_.show();
    settle();

    // A move made by the model itself must not raise onMoved; only moves coming from the frame do.
    window_.move(200, 210);  // the model's own move
    settle();
    EXPECT_EQ(moved, 0);

    // A direct QWidget move stands in for the user. It raises onMoved once and writes the new left
    // and top back into the model.
    frame()->move(300, 310);  // as the user drags it
    settle();
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(window_.left(), 300);
    EXPECT_EQ(window_.top(), 310);

    // A minimise from the frame sets the model state and also counts as one deactivation.
    frame()->showMinimized();  // the frame's own minimise button
    settle();
    EXPECT_EQ(window_.state(), WindowState::Minimised);
    EXPECT_EQ(deactivated, 1);

    // Restoring by code changes the frame but raises no second deactivation, so the count stays at
    // 1.
    window_.setState(WindowState::Normal);  // back from the tray by code
    settle();
    EXPECT_FALSE(frame()->isMinimized());
    EXPECT_EQ(deactivated, 1);
}

TEST_F(WindowViewTest, LosingActivationDeactivatesTheWindowAndLosesItsFocus) {
    Window panel(WindowSpec{"", Rect{0, 0, 155, 171}, false});
    Label panelLabel(panel, "透明标签歌标题1", Rect{8, 8, 139, 40});
    int deactivated = 0, focusLost = 0;
    panel.onDeactivated = [&] { ++deactivated; };
    panel.onFocusLost = [&] { ++focusLost; };
    ViewGuard mainView(window_);
    ViewGuard panelView(panel);
    window_.show();
    panel.show();
    settle();
    QWidget* panelFrame = widgetOf(panelLabel)->window();
    // The panel is activated first, so that activating the main frame afterwards takes activation
    // away from it.
    panelFrame->activateWindow();
    ASSERT_TRUE(waitFor([&] { return panelFrame->isActiveWindow(); }));
    EXPECT_EQ(focusLost, 0);

    // Losing activation raises both onFocusLost and onDeactivated on the panel, once each.
    frame()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return focusLost == 1; }));
    EXPECT_EQ(deactivated, 1);
}

TEST_F(WindowViewTest, PresentedFramesCoverTheWindowAndAWorkerCanCaptureIt) {
    ViewGuard view(window_);
    window_.show();
    settle();

    QImage captured;
    std::thread worker([&] { captured = window_.capture(); });
    // The capture is taken on the UI thread while the worker waits for it.
    for (int i = 0; i < 200 && captured.isNull(); ++i) QTest::qWait(5);
    worker.join();
    EXPECT_EQ(captured.size(), QSize(978, 603));

    // This local image hides the fixture's frame() method, so the frame widget is reached as
    // this->frame() below.
    QImage frame(978, 603, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::red);
    // A frame presented from a worker covers the whole window; the pixel at (500, 300) near its
    // middle is sampled.
    std::thread([&] { window_.presentFrame(frame); }).join();
    settle();
    QImage shown = this->frame()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(500, 300)), QColor(Qt::red));

    // After endFrames the window's own painting replaces the last presented image.
    window_.endFrames();
    settle();
    shown = this->frame()->grab().toImage();
    EXPECT_NE(QColor(shown.pixel(500, 300)), QColor(Qt::red)) << "the window paints itself again";
}

// A window whose view waits for it to be needed, as the program's hidden windows do.
class LaterViewGuard {
public:
    // The view is attached only when the window is first needed; the destructor detaches it, and
    // copying is deleted so that happens once.
    explicit LaterViewGuard(Window& window) : window_(window) { attachViewWhenShown(window_); }
    ~LaterViewGuard() { detachView(window_); }
    LaterViewGuard(const LaterViewGuard&) = delete;
    LaterViewGuard& operator=(const LaterViewGuard&) = delete;

private:
    // Held by reference, so the guard must not outlive the window it watches.
    Window& window_;
};

TEST_F(WindowViewTest, AHiddenWindowGetsItsWidgetsWhenItFirstShowsNotBefore) {
    QWidget* inShownEvent = nullptr;
    // Records whether the label's widget exists at the moment onShown runs.
    window_.onShown = [&] { inShownEvent = widgetOf(label_); };
    LaterViewGuard view(window_);
    // Caption and position set while hidden create no widgets yet but are applied once the window
    // shows.
    window_.setCaption("专辑");
    window_.move(100, 120);
    settle();
    EXPECT_EQ(widgetOf(label_), nullptr) << "no widgets while the window is hidden";

    window_.show();  // on the UI thread the shown event runs at once: the widgets are there for it
    ASSERT_NE(inShownEvent, nullptr);
    ASSERT_TRUE(waitFor([&] { return frame()->isVisible(); }));
    EXPECT_EQ(frame()->windowTitle(), "专辑");
    EXPECT_EQ(frame()->pos(), QPoint(100, 120));
}

TEST_F(WindowViewTest, AHiddenWindowShownOrCapturedByAWorkerOrGivenATrayIconGetsItsWidgets) {
    // Each case pairs a name for SCOPED_TRACE with an action that should make the hidden window
    // build its widgets.
    const std::vector<std::pair<const char*, std::function<void(Window&)>>> cases = {
        {"shown by a worker", [](Window& w) { std::thread([&] { w.show(); }).join(); }},
        {"captured by a worker",
         [](Window& w) {
             QImage captured;
             std::thread worker([&] { captured = w.capture(); });
             for (int i = 0; i < 200 && captured.isNull(); ++i) QTest::qWait(5);
             worker.join();
             EXPECT_EQ(captured.size(), QSize(978, 603));
         }},
        {"given a tray icon", [](Window& w) { w.setTrayIcon(Picture(), "岚川"); }},
    };
    for (const auto& [what, need] : cases) {
        SCOPED_TRACE(what);
        // A fresh window and label per case, so each starts hidden with no widgets, independent of
        // the fixture's window_.
        Window window{WindowSpec{"专辑", Rect{50, 50, 978, 603}}};
        Label label{window, "标签", Rect{0, 0, 10, 10}};
        QWidget* inShownEvent = nullptr;
        window.onShown = [&] { inShownEvent = widgetOf(label); };
        LaterViewGuard view(window);
        settle();
        EXPECT_EQ(widgetOf(label), nullptr);
        need(window);
        EXPECT_TRUE(waitFor([&] { return widgetOf(label) != nullptr; }));
        // The shown event is waited for only when the action left the model visible; capturing or
        // setting a tray icon need not show it.
        if (window.visible()) {
            ASSERT_TRUE(waitFor([&] { return inShownEvent != nullptr; }));
        }
    }
}

}  // namespace
}  // namespace vd::ui::test
