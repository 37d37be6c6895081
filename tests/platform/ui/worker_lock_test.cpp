/*
 * Checks that a worker lock reports its name through the UI wait reporter when the UI thread
 * blocks to take it. It reports nothing when a worker takes it or when the UI thread only tries
 * it. The check is made in debug builds only.
 */
#include "platform/ui/worker_lock.h"
#include "tests/support/headless_loop.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vd;

TEST(WorkerLock, TheUiThreadTakingOneIsReported) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is in debug builds only";
#endif
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};
    std::vector<std::string> reported;
    ui::setUiWaitReporter([&](const std::string& name) { reported.push_back(name); });
    ui::WorkerLock lock("listPlayLock");

    std::thread worker([&] { std::lock_guard hold(lock); });
    worker.join();
    EXPECT_TRUE(reported.empty()) << "workers may take it";

    ASSERT_TRUE(lock.try_lock()) << "trying never waits, so the UI thread may";
    lock.unlock();
    EXPECT_TRUE(reported.empty());

    { std::lock_guard hold(lock); }
    EXPECT_EQ(reported, std::vector<std::string>{"listPlayLock"});
    ui::setUiWaitReporter(nullptr);
}

}  // namespace
