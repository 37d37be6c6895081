/*
 * Tests the server's maintenance thread: idle connections close once their time-out passes, an
 * onTimeout callback that touches its slot keeps the connection, and stale accepts are armed again
 * only a bounded number at a time. Each test moves the fixture's controlled time and then waits,
 * either on the detail::maintenancePasses counter or on the events the recorders collected in
 * serverEvents(). The thread acts only when a pass runs, so every check after a time change first
 * waits until a pass has seen the new time.
 */
#include "net/server/iocp_server.h"
#include "net/server/server_internals.h"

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
    // Waits for two passes of the maintenance thread: the second began after this call.
    void letPassesRun() {
        // The pass already under way when the counter is read may have checked the clock before
        // the caller's change; waiting for at + 2 means one whole pass began afterwards.
        const std::uint64_t at = detail::maintenancePasses.count();
        ASSERT_TRUE(waitUntil([&] { return detail::maintenancePasses.count() >= at + 2; }));
    }
    // Uses .at, so asking for an Accept that was never recorded fails the test instead of reading
    // past the list.
    int acceptedSlot(std::size_t n = 0) { return serverEvents().of(ServerEvent::Accept).at(n).slot; }
};

TEST_F(ServerMaintenance, AnIdleConnectionIsClosedOnceItsTimeoutHasPassed) {
    // Two slots and a 30 s time-out; the client below takes one slot, which leaves one free.
    ASSERT_GT(startServer({.slots = 2, .timeout = 30}), 0);
    LoopbackClient client(port);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
    const int slot = acceptedSlot();
    // Just after the accept some seconds may have passed, so the value is checked against a range
    // rather than exactly 30.
    EXPECT_GT(server.secondsLeft(slot), 25);
    EXPECT_LE(server.secondsLeft(slot), 30);

    // After 20 s the connection still has about 10 s left, so the passes below must leave it open.
    time.jump(20);
    letPassesRun();
    EXPECT_TRUE(server.isConnected(slot));
    EXPECT_EQ(serverEvents().count(ServerEvent::Close), 0u);
    EXPECT_EQ(server.onlineCount(), 1);
    EXPECT_EQ(server.freeSlotCount(), 1);

    // 20 + 11 = 31 s since the accept, one more than the 30 s time-out, so the next pass closes
    // the slot.
    time.jump(11);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Close, 1));
    EXPECT_EQ(serverEvents().of(ServerEvent::Close)[0].slot, slot);
    EXPECT_TRUE(client.seesEnd());
    // The closed slot is armed again at once, and its clock restarts from the default time-out.
    EXPECT_EQ(server.secondsLeft(slot), 30) << "armed again with the default time-out";

    LoopbackClient next(port);
    EXPECT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 2)) << "the slot is armed again";
}

TEST_F(ServerMaintenance, OnTimeoutThatTouchesKeepsTheConnection) {
    // Both cases run in one test, and the server is stopped at the end of each so that the next
    // startServer begins afresh.
    for (bool touches : {true, false}) {
        SCOPED_TRACE(touches ? "touches" : "does nothing");
        serverEvents().clear();
        ServerScript script;
        // Touching the slot from inside the callback resets its activity time, so the same pass no
        // longer finds it overdue.
        if (touches) script.onTimeout = [this](const ServerEvent& e) { server.touch(e.slot); };
        setScript(script);
        ASSERT_GT(startServer({.slots = 2, .timeout = 30, .withTimeout = true}), 0);
        LoopbackClient client(port);
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
        const int slot = acceptedSlot();

        // 31 s is past the 30 s time-out.
        time.jump(31);
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Timeout, 1));
        if (touches) {
            letPassesRun();
            EXPECT_TRUE(server.isConnected(slot));
            EXPECT_EQ(serverEvents().count(ServerEvent::Close), 0u);
            // Only one Timeout in total: the passes after the touch no longer saw the connection
            // as overdue.
            EXPECT_EQ(serverEvents().count(ServerEvent::Timeout), 1u) << "touched, no longer overdue";
            // A wait of 0 ms polls once and returns at once: no data arrived and the socket was
            // not closed.
            EXPECT_TRUE(client.staysQuiet(0)) << "the passes closed nothing";
        } else {
            ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Close, 1));
            auto events = serverEvents().all();
            auto timeout =
                std::find_if(events.begin(), events.end(), [](auto& e) { return e.kind == ServerEvent::Timeout; });
            auto close =
                std::find_if(events.begin(), events.end(), [](auto& e) { return e.kind == ServerEvent::Close; });
            // Comparing iterators orders the first Timeout before the first Close in the recorded
            // sequence.
            EXPECT_LT(timeout, close);
            EXPECT_EQ(timeout->thread, close->thread) << "both on the maintenance thread, in the same pass";
            EXPECT_EQ(close->slot, slot);
            EXPECT_TRUE(client.seesEnd());
        }
        ASSERT_TRUE(server.stop());
    }
}

TEST_F(ServerMaintenance, StaleAcceptsAreArmedAgainAtMostMaxRearmsPerPass) {
    // Four slots, each holding an accept that is waiting; the 5 s time-out sets how old an accept
    // must be before it is replaced.
    ASSERT_GT(startServer({.slots = 4, .timeout = 5}), 0);  // 1 re-arm per pass
    // A slot whose accept is armed again gets a new socket, so comparing socket ids with an
    // earlier snapshot counts the slots that were armed again.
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
    // The oldest arming time among the four slots, used as the base for the clock jumps below.
    auto earliestArming = [&] {
        vd::DateTime earliest = server.lastActivity(1);
        for (int slot = 2; slot <= 4; ++slot) earliest = std::min(earliest, server.lastActivity(slot));
        return earliest;
    };
    // Moves time 1 ms at a time, and each time waits until the maintenance thread
    // sleeps again. The number of steps taken, or -1.
    auto stepsUntil = [&](const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            // time.step returns false when the maintenance thread did not settle back to sleep
            // after the 1 ms step.
            if (!time.step(1)) {
                ADD_FAILURE() << "the maintenance thread did not go back to sleep";
                return -1;
            }
        }
        // After the last step, one final check decides between limit and -1.
        return done() ? limit : -1;
    };

    // With time paused, the clock moves only through setLocal and step, so the count of steps
    // measures passes.
    time.pause();
    ASSERT_TRUE(time.clock().waitUntilSettled(1)) << "the maintenance thread sleeps";
    auto before = sockets();
    vd::DateTime armed = earliestArming();
    // 14 s after the oldest arming, below 5 + 10 = 15 s; the 250 steps add only 0.25 s, so no slot
    // may be armed again.
    time.clock().setLocal(vd::addSeconds(armed, 14));
    EXPECT_EQ(stepsUntil([&] { return rearmed(before) > 0; }, 250), -1) << "waiting less than time-out + 10 s";
    // 16 s is past the 15 s limit, so every slot is now due.
    time.clock().setLocal(vd::addSeconds(armed, 16));
    const int oneByOne = stepsUntil([&] { return rearmed(before) == 4; }, 1000);
    // With one slot armed again per pass and 100 ms between passes, four slots need at least three
    // pauses: 3 × 100 = 300 steps.
    EXPECT_GE(oneByOne, 300) << "one per pass: three 100 ms pauses between the first and the last";

    // A value of 3 is raised to the minimum of 10, which covers all four slots.
    EXPECT_TRUE(server.setMaxRearms(3));  // raised to 10
    // New sockets were made above, so the snapshot and base time are taken again.
    before = sockets();
    armed = earliestArming();
    time.clock().setLocal(vd::addSeconds(armed, 16));
    const int together = stepsUntil([&] { return rearmed(before) == 4; }, 1000);
    EXPECT_GE(together, 0);
    EXPECT_LT(together, 300) << "all four within one or two passes";
    time.resume();

    // The client is taken by one of the newly armed accepts.
    LoopbackClient client(port);
    EXPECT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1)) << "the fresh accepts take clients";
}

}  // namespace
