#include "platform/ui/controls.h"
#include "tests/platform/ui/recording_view.h"
#include "tests/support/headless_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vd;
using namespace std::chrono_literals;

struct Ui : ::testing::Test {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};
    ui::Window window{ui::WindowSpec{"测试", {0, 0, 300, 200}}};
};

TEST_F(Ui, WorkerWritesNeverWaitForABusyUiThread) {
    ui::Label label(window, "标签", {1, 2, 100, 20});
    test::RecordingView view([&] { return label.text(); });
    label.setView(&view);
    view.seen.clear();
    view.threads.clear();

    // The worker holds a lock that the UI thread then blocks on: if a write waited
    // for the UI thread, neither could go on.
    std::mutex shared;
    std::promise<void> locked;
    std::promise<void> wrote;
    std::thread worker([&] {
        std::lock_guard hold(shared);
        locked.set_value();
        label.setText("第一");
        label.setText("第二");  // coalesces with the first
        label.setColour(ui::rgb(255, 255, 0));
        wrote.set_value();
    });
    locked.get_future().wait();
    ASSERT_EQ(wrote.get_future().wait_for(10s), std::future_status::ready);
    { std::lock_guard blocked(shared); }
    worker.join();

    EXPECT_TRUE(view.seen.empty()) << "the view only changes on the UI thread";
    loop.pump();
    ASSERT_EQ(view.seen.size(), 1u);
    EXPECT_EQ(view.seen[0], "第二");
    EXPECT_EQ(view.threads[0], std::this_thread::get_id());
    EXPECT_EQ(label.colour(), ui::rgb(255, 255, 0));
}

TEST_F(Ui, TimersTickOnlyWhenTheClockPassesTheirInterval) {
    ui::Timer 时钟播放(window, "时钟播放");
    int ticks = 0;
    时钟播放.onTick = [&] { ++ticks; };

    loop.advance(5000);
    EXPECT_EQ(ticks, 0) << "every timer starts off";

    时钟播放.setInterval(1000);
    loop.advance(999);
    EXPECT_EQ(ticks, 0);
    loop.advance(1);
    EXPECT_EQ(ticks, 1);
    loop.advance(3500);
    EXPECT_EQ(ticks, 4);

    // A handler that stops its own timer gets no further ticks.
    时钟播放.onTick = [&] {
        ++ticks;
        时钟播放.setInterval(0);
    };
    loop.advance(10'000);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(时钟播放.interval(), 0u);
}

TEST_F(Ui, TimersFallDueInOrderAndSetFromAWorkerThread) {
    ui::Timer fast(window, "fast");
    ui::Timer slow(window, "slow");
    std::string order;
    fast.onTick = [&] { order += 'f'; };
    slow.onTick = [&] { order += 's'; };
    std::thread([&] {
        fast.setInterval(40);
        slow.setInterval(100);
    }).join();
    loop.advance(190);
    EXPECT_EQ(order, "ffsff");  // due at 40, 80, 100, 120 and 160
}

TEST_F(Ui, PostedWorkRunsOnTheUiThreadInOrder) {
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) loop.post([&seen, i] { seen.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(loop.pumpUntil([&] { return seen.size() == 100; }));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(Ui, DelayedTasksRunOnTheFakeClockInDueOrderAmongTheTimers) {
    std::uint64_t start = clock.elapsedMs();
    std::vector<std::string> seen;
    auto note = [&](std::string what) {
        return [&seen, &clock = clock, start, what] {
            seen.push_back(what + "@" + std::to_string(clock.elapsedMs() - start));
        };
    };
    ui::Timer timer(window, "timer");
    timer.onTick = note("timer");
    timer.setInterval(30);
    loop.postAfter(50, note("a"));
    loop.postAfter(10, note("b"));
    loop.postAfter(30, note("c"));  // due with the timer, scheduled after it
    loop.postAfter(10, note("d"));  // due with b, posted after it
    std::thread([&] { loop.postAfter(45, note("worker")); }).join();

    loop.pump();
    EXPECT_TRUE(seen.empty()) << "delayed tasks wait for the clock, not for a pump";
    loop.advance(9);
    EXPECT_TRUE(seen.empty());
    loop.advance(41);
    EXPECT_EQ(seen, (std::vector<std::string>{"b@10", "d@10", "timer@30", "c@30", "worker@45", "a@50"}));
    timer.setInterval(0);

    // A task due now runs at the next advance; one it schedules runs within the same advance when due by its end.
    seen.clear();
    loop.postAfter(0, [&] {
        note("first")();
        loop.postAfter(5, note("second"));
        loop.postAfter(20, note("late"));
    });
    loop.advance(0);
    loop.advance(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"first@50", "second@55"}));
    loop.advance(10);
    EXPECT_EQ(seen.back(), "late@70");
}

// A probe on the loop hears each posted task start and end, and each tick:
// a task that keeps the thread busy makes the one queued behind it wait as long.
TEST_F(Ui, AStallProbeHearsHowLongWorkWaitedBehindABusyTask) {
    ui::Timer timer(window, "时钟");
    timer.onTick = [] {};
    timer.setInterval(100);
    loop.pump();
    ui::StallProbe probe;
    loop.setStallProbe(&probe);
    auto busy = std::chrono::steady_clock::duration::zero();
    loop.post([&] {
        auto begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < 5ms) {}
        busy = std::chrono::steady_clock::now() - begin;
    });
    loop.post([] {});
    EXPECT_EQ(loop.pump(), 2);
    loop.advance(100);
    loop.setStallProbe(nullptr);
    ui::StallProbe::Figures f = probe.figures();
    EXPECT_EQ(f.samples, 5u) << "two tasks started and ended, one tick";
    EXPECT_GE(f.longest, busy);
    // The longest are named: the busy task by the function that wrote it, the task behind it as waiting.
    ASSERT_GE(f.worst.size(), 2u);
    auto named = [&](const std::string& start) {
        return std::any_of(f.worst.begin(), f.worst.end(), [&](const ui::StallProbe::Named& n) {
            return n.what.starts_with(start) && n.what.find("TestBody") != std::string::npos && n.took >= busy;
        });
    };
    EXPECT_TRUE(named("task ")) << f.worst.front().what;
    EXPECT_TRUE(named("waited: task ")) << f.worst.front().what;

    probe.clear();
    for (int ms = 1; ms <= 200; ++ms) probe.record(std::chrono::milliseconds(ms));
    f = probe.figures();
    EXPECT_EQ(f.longest, 200ms);
    EXPECT_EQ(f.p99, 198ms);
}

}  // namespace
