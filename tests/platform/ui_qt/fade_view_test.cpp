/*
 * Checks that fading a shown window out sends each opacity step to its native Qt window and then
 * hides the window. Each opacityChanged value is logged as an integer from 0 to 255. A local Qt
 * event loop then runs until the window becomes invisible, and the logged steps are compared with
 * the expected sequence.
 */
#include "platform/ui/effects/fade.h"
#include "platform/ui/qt/window_view.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <thread>
#include <vector>

namespace vd::ui::test {
namespace {

using FadeViewTest = QtFixture;

TEST_F(FadeViewTest, EveryStepOfTheFadeReachesTheWidget) {
    Window notice(WindowSpec{"公告", Rect{950, 583, 320, 177}});
    ViewGuard view(notice);
    QWidget* frame = dynamic_cast<QtWindowView&>(*notice.view()).widget();
    notice.show();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    ASSERT_NE(frame->windowHandle(), nullptr);

    std::vector<int> opacities;
    QObject::connect(frame->windowHandle(), &QWindow::opacityChanged,
                     [&](qreal opacity) { opacities.push_back(qRound(opacity * 255)); });
    // Waits in Qt's own loop, as the program does, till the window hides.
    QEventLoop events;
    QObject::connect(frame->windowHandle(), &QWindow::visibleChanged, &events, [&](bool visible) {
        if (!visible) events.quit();
    });
    // The two-second timer ends the loop even if the window never hides, so the test fails on the
    // assertions below instead of hanging.
    QTimer::singleShot(2000, &events, &QEventLoop::quit);
    std::thread([&] { fadeOutAndHide(notice); }).join();
    events.exec();
    ASSERT_FALSE(frame->isVisible());

    std::vector<int> expected;
    // For example, i takes the values 1, 6, …, 251, which gives 254, 249, …, 4. That is 51 steps
    // of 5 below full opacity, and the last step logged is 4, not 0.
    for (int i = 1; i <= 251; i += 5) expected.push_back(255 - i);
    EXPECT_EQ(opacities, expected);
    EXPECT_FALSE(notice.visible());
}

}  // namespace
}  // namespace vd::ui::test
