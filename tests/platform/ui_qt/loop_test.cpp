#include "platform/ui/controls/timer.h"
#include "platform/ui/window.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vd::ui::test {
namespace {

using QtLoopTest = QtFixture;

TEST_F(QtLoopTest, PostsFromWorkersRunInOrderOnTheUiThreadWithoutWaitingForIt) {
    EXPECT_TRUE(loop().isUiThread());
    std::vector<int> ran;
    bool allOnUi = true;
    auto postMany = [&](int from, int to) {
        EXPECT_FALSE(loop().isUiThread());
        for (int i = from; i < to; ++i)
            loop().post([&, i] {
                allOnUi = allOnUi && loop().isUiThread();
                ran.push_back(i);
            });
    };
    // The worker finishes before the UI thread runs any event: posting never waits.
    std::thread(postMany, 0, 100).join();
    EXPECT_TRUE(ran.empty());
    // And while the UI thread is busy running them.
    std::thread busy(postMany, 100, 600);
    bool all = waitFor([&] { return ran.size() == 600; });
    busy.join();
    ASSERT_TRUE(all);
    EXPECT_TRUE(allOnUi);
    for (int i = 0; i < 600; ++i) ASSERT_EQ(ran[i], i);
}

TEST_F(QtLoopTest, TimerTicksOnTheUiThreadAndStopsAtIntervalZero) {
    Window window(WindowSpec{"w", Rect{0, 0, 100, 100}});
    Timer timer(window, "时钟播放");
    int ticks = 0;
    bool onUi = true;
    timer.onTick = [&] {
        ++ticks;
        onUi = onUi && loop().isUiThread();
    };
    // Set from a worker: the QTimer is made on the UI thread all the same.
    std::thread([&] { timer.setInterval(5); }).join();
    ASSERT_TRUE(waitFor([&] { return ticks >= 3; }));
    EXPECT_TRUE(onUi);

    timer.setInterval(0);
    int stoppedAt = ticks;
    QTest::qWait(40);
    EXPECT_EQ(ticks, stoppedAt);

    timer.setInterval(5);
    EXPECT_TRUE(waitFor([&] { return ticks > stoppedAt; }));
}

TEST_F(QtLoopTest, RemovedTimersAreNeverTicked) {
    Window window(WindowSpec{"w", Rect{0, 0, 100, 100}});
    int ticks = 0;
    {
        // Started from a worker, gone before the UI thread saw the start.
        Timer gone(window, "gone");
        gone.onTick = [&] { ++ticks; };
        std::thread([&] { gone.setInterval(1); }).join();
    }
    {
        // Running, then destroyed.
        Timer running(window, "running");
        running.onTick = [&] { ++ticks; };
        running.setInterval(1);
        ASSERT_TRUE(waitFor([&] { return ticks >= 1; }));
    }
    int before = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, before);

    // Destroyed inside its own tick.
    auto* self = new Timer(window, "self");
    bool ticked = false;
    self->onTick = [&] {
        ticked = true;
        delete self;
    };
    self->setInterval(1);
    ASSERT_TRUE(waitFor([&] { return ticked; }));
    QTest::qWait(20);
}

}  // namespace
}  // namespace vd::ui::test
