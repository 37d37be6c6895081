/*
 * Tests the vd::hooks seams. A FakeClock installed by ScopedClock takes over tickMs, localNow and
 * sleepMs until the scope ends. setSpawner replaces how spawn runs a task, and nullptr restores
 * the default. setExitHook sees exitImmediately and endProgram, which throw ProcessExit while a
 * hook is set. Without a hook, exitImmediately ends the process without exit handlers.
 */
#include "common/hooks.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using vd::DateTime;
using namespace vd::hooks;

TEST(Hooks, FakeClockMovesOnlyWhenTold) {
    // The tick starts 256 ms below 2^32, so the later 1000 ms sleep wraps it.
    FakeClock fake(DateTime{2026, 12, 31, 23, 59, 59}, 0xFFFFFF00u);
    ScopedClock installed(fake);
    EXPECT_EQ(tickMs(), 0xFFFFFF00u);
    EXPECT_EQ(localNow(), (DateTime{2026, 12, 31, 23, 59, 59}));
    sleepMs(1000);  // sleeping advances the fake clock instead of waiting
    EXPECT_EQ(localNow(), (DateTime{2027, 1, 1, 0, 0, 0}));
    EXPECT_EQ(tickMs(), 0xFFFFFF00u + 1000u);  // the 32-bit tick wraps
    fake.setLocal(DateTime{2026, 6, 1, 6, 59, 0});
    fake.advance(60'000);
    EXPECT_EQ(localNow(), (DateTime{2026, 6, 1, 7, 0, 0}));
    // elapsedMs counts the 1000 ms sleep and the 60000 ms advance; setLocal moves the date without
    // adding to it.
    EXPECT_EQ(fake.elapsedMs(), 61'000u);
}

TEST(Hooks, SystemClockIsBackAfterTheScope) {
    {
        FakeClock fake;
        ScopedClock installed(fake);
    }
    EXPECT_GT(localNow().year, 2000);
}

TEST(Hooks, SpawnerCanRunTasksInline) {
    std::thread::id ranOn;
    setSpawner([](std::function<void()> task) { task(); });
    spawn([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // With the default spawner, the task runs asynchronously, so the test polls for up to about
    // five seconds.
    setSpawner(nullptr);

    std::atomic<bool> ran{false};
    spawn([&] { ran = true; });
    for (int i = 0; i < 5000 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ran);
}

TEST(Hooks, ExitHookSeesTheExitAndTheCallerStillStops) {
    std::vector<std::pair<ExitKind, int>> exits;
    setExitHook([&](ExitKind kind, int code) { exits.emplace_back(kind, code); });
    EXPECT_THROW(exitImmediately(0), ProcessExit);
    try {
        // endProgram reports Orderly with its code, both to the hook and in the thrown
        // ProcessExit.
        endProgram(3);
    } catch (const ProcessExit& e) {
        EXPECT_EQ(e.kind, ExitKind::Orderly);
        EXPECT_EQ(e.code, 3);
    }
    setExitHook(nullptr);
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_EQ(exits[0], std::make_pair(ExitKind::Immediate, 0));
    EXPECT_EQ(exits[1], std::make_pair(ExitKind::Orderly, 3));
}

TEST(HooksDeathTest, ExitImmediatelyRunsNoExitHandlers) {
    // The atexit handler writes to stderr, so requiring empty stderr shows that exitImmediately
    // skipped it.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("handler ran", stderr); });
            exitImmediately(0);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
