/*
 * Tests WorkerThread handle ownership: destroying the object closes its handle but leaves the
 * thread running, a second start closes the handle it replaces, and join waits for the thread but
 * refuses when called on that same thread. The thread functions and the test share state through
 * atomics: released holds threads until the test lets them go, and finished counts those that
 * returned. The fixture compares openThreadHandles() before and after each test, so every handle
 * must be closed by its end.
 */
#include "net/server/worker_thread.h"

#include "tests/net/net_fixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using vd::net::openThreadHandles;
using vd::net::WorkerThread;
using vd::test::waitUntil;

// The gate the thread functions wait on; they poll it every millisecond.
std::atomic<bool> released{false};
std::atomic<int> finished{0};
std::atomic<int> lastParameter{0};
WorkerThread* joiningItself = nullptr;
// -1 while the self-join has not run, 1 if join succeeded on the thread itself, 0 if it was
// refused.
std::atomic<int> selfJoin{-1};

void waitForRelease(int parameter) {
    lastParameter.store(parameter);
    while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished.fetch_add(1);
}

void joinOwnHandle(int) {
    while (!released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Called on the thread that the handle belongs to.
    selfJoin.store(joiningItself->join() ? 1 : 0);
}

class WorkerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset before each test, since the globals outlive a test.
        released = false;
        finished = 0;
        before = openThreadHandles();
    }
    void TearDown() override {
        // Releasing the gate lets any thread still waiting finish once the test is over.
        released = true;
        EXPECT_EQ(openThreadHandles(), before);
    }
    int before = 0;
};

TEST_F(WorkerThreadTest, DestroyingClosesTheHandleAndLeavesTheThreadRunning) {
    { WorkerThread never; }  // handle 0: nothing to close
    EXPECT_EQ(openThreadHandles(), before);
    {
        WorkerThread t;
        std::uint32_t handle = t.start(waitForRelease, 42);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(t.handle(), handle);
        EXPECT_EQ(openThreadHandles(), before + 1);
    }
    EXPECT_EQ(openThreadHandles(), before);
    // The thread reached its body and read 42 after its handle was already closed.
    ASSERT_TRUE(waitUntil([] { return lastParameter.load() == 42; }));
    EXPECT_EQ(finished.load(), 0) << "closing the handle does not stop the thread";
    released = true;
    EXPECT_TRUE(waitUntil([] { return finished.load() == 1; }));
}

TEST_F(WorkerThreadTest, StartClosesAHandleItAlreadyHolds) {
    WorkerThread t;
    std::uint32_t first = t.start(waitForRelease, 1);
    // The first thread keeps running; only its handle is closed, so the count grows by one, not
    // two.
    std::uint32_t second = t.start(waitForRelease, 2);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(openThreadHandles(), before + 1) << "the first handle was closed, not lost";
    released = true;
    // join waits for the second thread and then sets the handle to 0.
    EXPECT_TRUE(t.join());
    EXPECT_EQ(t.handle(), 0u);
    // Both threads finish once the gate opens, the first even though no handle to it remains.
    EXPECT_TRUE(waitUntil([] { return finished.load() == 2; }));
    EXPECT_FALSE(t.join()) << "no handle left";
    // A non-zero creation-flags argument makes start fail with 0.
    EXPECT_EQ(t.start(waitForRelease, 3, 4), 0u) << "creation flags other than 0 are not supported";
}

TEST_F(WorkerThreadTest, JoinWaitsForTheEndAndRefusesOnTheThreadItself) {
    WorkerThread t;
    joiningItself = &t;
    selfJoin = -1;
    ASSERT_NE(t.start(joinOwnHandle, 0), 0u);
    released = true;
    ASSERT_TRUE(waitUntil([] { return selfJoin.load() != -1; }));
    // join on the thread itself returned false and kept the handle, which the owner then joins.
    EXPECT_EQ(selfJoin.load(), 0);
    EXPECT_TRUE(t.join()) << "the handle was kept for its owner";
    joiningItself = nullptr;
}

}  // namespace
