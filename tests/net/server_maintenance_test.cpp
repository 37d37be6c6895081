#include "net/server/iocp_server.h"

#include "tests/net/server_fixture.h"

#include <algorithm>

namespace {

using namespace vd::net;
using vd::test::LoopbackClient;
using vd::test::ServerEvent;
using vd::test::serverEvents;
using vd::test::ServerScript;
using vd::test::waitUntil;

class ServerMaintenance : public vd::test::ServerTest {
protected:
    // Lets the maintenance thread make a few passes of a small table.
    void letPassesRun() {
        const std::uint64_t at = time.clock().elapsedMs();
        ASSERT_TRUE(waitUntil([&] { return time.clock().elapsedMs() > at + 500; }));
    }
    int acceptedSlot(std::size_t n = 0) { return serverEvents().of(ServerEvent::Accept).at(n).slot; }
};

TEST_F(ServerMaintenance, AnIdleConnectionIsClosedOnceItsTimeoutHasPassed) {
    ASSERT_GT(startServer({.slots = 2, .timeout = 30}), 0);
    LoopbackClient client(port);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
    const int slot = acceptedSlot();
    EXPECT_GT(server.secondsLeft(slot), 25);
    EXPECT_LE(server.secondsLeft(slot), 30);

    time.jump(20);
    letPassesRun();
    EXPECT_TRUE(server.isConnected(slot));
    EXPECT_EQ(serverEvents().count(ServerEvent::Close), 0u);
    EXPECT_EQ(server.onlineCount(), 1);
    EXPECT_EQ(server.freeSlotCount(), 1);

    time.jump(11);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Close, 1));
    EXPECT_EQ(serverEvents().of(ServerEvent::Close)[0].slot, slot);
    EXPECT_TRUE(client.seesEnd());
    EXPECT_EQ(server.secondsLeft(slot), 30) << "armed again with the default time-out";

    LoopbackClient next(port);
    EXPECT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 2)) << "the slot is armed again";
}

TEST_F(ServerMaintenance, OnTimeoutThatTouchesKeepsTheConnection) {
    for (bool touches : {true, false}) {
        SCOPED_TRACE(touches ? "touches" : "does nothing");
        serverEvents().clear();
        ServerScript script;
        if (touches) script.onTimeout = [this](const ServerEvent& e) { server.touch(e.slot); };
        setScript(script);
        ASSERT_GT(startServer({.slots = 2, .timeout = 30, .withTimeout = true}), 0);
        LoopbackClient client(port);
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
        const int slot = acceptedSlot();

        time.jump(31);
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Timeout, 1));
        if (touches) {
            letPassesRun();
            EXPECT_TRUE(server.isConnected(slot));
            EXPECT_EQ(serverEvents().count(ServerEvent::Close), 0u);
            EXPECT_EQ(serverEvents().count(ServerEvent::Timeout), 1u) << "touched, no longer overdue";
            EXPECT_TRUE(client.staysQuiet(50));
        } else {
            ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Close, 1));
            auto events = serverEvents().all();
            auto timeout = std::find_if(events.begin(), events.end(), [](auto& e) { return e.kind == ServerEvent::Timeout; });
            auto close = std::find_if(events.begin(), events.end(), [](auto& e) { return e.kind == ServerEvent::Close; });
            EXPECT_LT(timeout, close);
            EXPECT_EQ(timeout->thread, close->thread) << "both on the maintenance thread, in the same pass";
            EXPECT_EQ(close->slot, slot);
            EXPECT_TRUE(client.seesEnd());
        }
        ASSERT_TRUE(server.stop());
    }
}

TEST_F(ServerMaintenance, StaleAcceptsAreArmedAgainAtMostMaxRearmsPerPass) {
    ASSERT_GT(startServer({.slots = 4, .timeout = 5}), 0);  // 1 re-arm per pass
    auto sockets = [&] {
        std::vector<vd::net::platform::SocketId> found;
        for (int slot = 1; slot <= 4; ++slot) {
            vd::net::platform::SocketId socket = 0;
            server.clientAddress(slot, nullptr, nullptr, &socket);
            found.push_back(socket);
        }
        return found;
    };
    auto rearmed = [&](const std::vector<vd::net::platform::SocketId>& before) {
        auto now = sockets();
        int n = 0;
        for (std::size_t i = 0; i < now.size(); ++i) n += now[i] != before[i];
        return n;
    };
    auto earliestArming = [&] {
        vd::DateTime earliest = server.lastActivity(1);
        for (int slot = 2; slot <= 4; ++slot) earliest = std::min(earliest, server.lastActivity(slot));
        return earliest;
    };
    // Moves time 1 ms at a time: the maintenance thread can never get further
    // than that. The number of steps taken, or -1.
    auto stepsUntil = [&](const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            time.step(1, std::chrono::milliseconds(1));
        }
        return done() ? limit : -1;
    };

    time.pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the maintenance thread catches up
    auto before = sockets();
    vd::DateTime armed = earliestArming();
    time.clock().setLocal(vd::addSeconds(armed, 14));
    EXPECT_EQ(stepsUntil([&] { return rearmed(before) > 0; }, 250), -1) << "waiting less than time-out + 10 s";
    time.clock().setLocal(vd::addSeconds(armed, 16));
    const int oneByOne = stepsUntil([&] { return rearmed(before) == 4; }, 1000);
    EXPECT_GE(oneByOne, 300) << "one per pass: three 100 ms pauses between the first and the last";

    EXPECT_TRUE(server.setMaxRearms(3));  // raised to 10
    before = sockets();
    armed = earliestArming();
    time.clock().setLocal(vd::addSeconds(armed, 16));
    const int together = stepsUntil([&] { return rearmed(before) == 4; }, 1000);
    EXPECT_GE(together, 0);
    EXPECT_LT(together, 300) << "all four within one or two passes";
    time.resume();

    LoopbackClient client(port);
    EXPECT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1)) << "the fresh accepts take clients";
}

}  // namespace
