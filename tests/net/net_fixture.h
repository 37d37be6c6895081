// Brings the module up for a test and waits afterwards until every connection
// worker has ended, so nothing outlives the test's clock or callbacks.
#pragma once

#include "common/settings.h"
#include "net/channel/session_table.h"
#include "net/transport/connection_table.h"
#include "net/transport/iocp_client.h"
#include "tests/net/callback_log.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer's runtime, which takes over malloc.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace vd::test {

// Bytes the process has allocated and not freed.
inline std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Fake clocks start on a new day each time, so a slot released under one is
// never still held off under the next.
inline DateTime freshClockStart() {
    static int day = 0;
    return addSeconds(DateTime{2031, 1, 1, 12, 0, 0}, 86400LL * day++);
}

// Takes every free connection slot met before the first one that want() accepts,
// then frees that one and lets the hold-off pass, so the next connect lands on it.
// Returns that slot (0 when none qualifies); release the blockers afterwards.
inline int steerNextConnection(hooks::FakeClock& clock, const std::function<bool(int)>& want,
                               std::vector<int>& blockers) {
    clock.advance(3000);
    for (;;) {
        int got = net::allocateConnection();
        if (got == 0) return 0;
        if (want(got)) {
            int same = got;
            net::releaseConnection(same);
            clock.advance(3000);
            return got;
        }
        blockers.push_back(got);
    }
}

inline void releaseConnections(std::vector<int>& taken) {
    for (int& index : taken) net::releaseConnection(index);
}

class NetTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::initTcpClientModule();
        net::createChannelGlobals();
        callbackLog().clear();
    }
    void TearDown() override {
        EXPECT_TRUE(waitUntil([] { return net::runningConnectionWorkers() == 0; })) << "a worker did not end";
        settings::resetToDefaults();
        if (net::ioHeap) net::ioHeap->setLimit(static_cast<std::size_t>(-1));
    }
};

}  // namespace vd::test
