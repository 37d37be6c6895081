#include "platform/ui/controls/timer.h"
#include "platform/ui/window.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vd::ui::test {
namespace {

class QtLoopTest : public QtFixture {
protected:
    // Runs the loop until a timer started now has ticked `n` times, `intervalMs`
    // apart: what was due as soon has had its turn.
    static void runTicks(int intervalMs, int n) {
        Window window(WindowSpec{"probe", Rect{0, 0, 10, 10}});
        Timer probe(window, "probe");
        int ticks = 0;
        probe.onTick = [&] { ++ticks; };
        probe.setInterval(static_cast<unsigned>(intervalMs));
        ASSERT_TRUE(waitFor([&] { return ticks >= n; }));
    }
};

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

TEST_F(QtLoopTest, AWorkerPostingFastIsServedInBatchesAndALonePostAfterItRunsAtOnce) {
    std::atomic<int> ran{0};
    int batches = 0;  // UI passes that found work waiting
    bool inBatch = false;
    QEventLoop events;  // sleeps between events, as the programs' loop does
    std::thread flood([&] {
        for (int i = 0; i < 400; ++i) {
            loop().post([&] {
                if (!inBatch) {
                    inBatch = true;
                    ++batches;
                    loop().post([&] { inBatch = false; });  // marks the end of this pass
                }
                if (++ran == 400) events.quit();
            });
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    QTimer::singleShot(5000, &events, [&] { events.quit(); });
    events.exec();
    flood.join();
    ASSERT_EQ(ran, 400);
    EXPECT_LT(batches, 400 / 4) << "no wake-up of the UI thread for every post";

    ASSERT_TRUE(waitFor([&] { return !loop_.holdingBack(); })) << "quiet again";
    int before = ran;
    std::thread([&] { loop().post([&] { ++ran; }); }).join();
    settle();
    EXPECT_EQ(ran, before + 1) << "a lone post is run at the next pass";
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
    runTicks(5, 3);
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
    runTicks(1, 3);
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
    runTicks(1, 3);
}

TEST_F(QtLoopTest, DelayedPostsRunOnTheUiThreadOnceTheirTimeHasPassed) {
    struct Ran {
        int id;
        qint64 afterMs;
        bool onUi;
    };
    std::vector<Ran> ran;
    QElapsedTimer since;
    since.start();
    auto task = [&](int id) { return [&, id] { ran.push_back({id, since.elapsed(), loop().isUiThread()}); }; };
    // From a worker, which never waits, and from the UI thread itself.
    std::thread([&] {
        loop().postAfter(60, task(60));
        loop().postAfter(20, task(20));
    }).join();
    loop().postAfter(40, task(40));
    loop().postAfter(0, task(0));
    EXPECT_TRUE(ran.empty()) << "nothing runs inside postAfter";

    ASSERT_TRUE(waitFor([&] { return ran.size() == 4; }));
    for (std::size_t i = 0; i < ran.size(); ++i) {
        EXPECT_EQ(ran[i].id, static_cast<int>(i) * 20) << "in due order";
        EXPECT_GE(ran[i].afterMs, ran[i].id) << "never early";
        EXPECT_TRUE(ran[i].onUi);
    }
}

TEST_F(QtLoopTest, DelayedPostsDieWithTheirLoop) {
    bool ran = false;
    {
        // Due long after the settle, however slow the build.
        auto gone = std::make_unique<QtLoop>(*qApp);
        gone->postAfter(200, [&] { ran = true; });
        std::thread([&] { gone->postAfter(200, [&] { ran = true; }); }).join();
        settle();  // the worker's timer is made
    }
    setLoop(&loop_);
    // Due after the dead loop's posts would have been.
    bool later = false;
    loop().postAfter(200, [&] { later = true; });
    ASSERT_TRUE(waitFor([&] { return later; }));
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vd::ui::test
