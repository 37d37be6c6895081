/*
 * Tests the global connection and session tables: their state after start-up, each record's own
 * lock, how long a released slot is held off, and how generations guard session releases.
 * Allocation reads the time through a FakeClock installed by ScopedClock, so the hold-off can be
 * checked down to the millisecond. Records are shared across the test process, so start-up checks
 * skip records that an earlier test already used.
 */
#include "net/channel/message_channel.h"
#include "net/channel/session_table.h"
#include "net/transport/connection_table.h"
#include "net/transport/iocp_client.h"

#include "tests/net/net_fixture.h"

#include <set>

namespace {

using namespace vd::net;
using vd::hooks::FakeClock;
using vd::hooks::ScopedClock;

using SlotTable = vd::test::NetTest;

// A no-op callback for the connect calls, which are expected to fail before any callback runs.
void onAnything(int, int) {}

TEST_F(SlotTable, StartUpLeavesEveryRecordEmptyWithALockOfItsOwn) {
    initTcpClientModule();  // a second call changes nothing
    createChannelGlobals();
    ASSERT_EQ(clientModuleReady.load(), 1);
    ASSERT_NE(ioHeap, nullptr);
    std::set<int> locks;
    int untouched = 0;
    for (int i = 1; i <= kConnectionSlots; ++i) {
        ConnectionRecord& r = connections[i];
        SessionRecord& s = sessions[i];
        // set::insert reports false for a handle already seen, so every lock in both tables must
        // have its own handle.
        EXPECT_TRUE(locks.insert(r.lock.handle()).second) << i;
        EXPECT_TRUE(locks.insert(s.lock.handle()).second) << i;
        vd::net::SectionHold connectionHold(r.lock);
        vd::net::SectionHold sessionHold(s.lock);
        // A non-zero generation in either record shows it was used earlier, so its fields are not
        // checked.
        if (r.generation != 0 || s.generation != 0) continue;  // used by an earlier test in this process
        ++untouched;
        EXPECT_EQ(r.inUse, 0);
        EXPECT_EQ(r.socket, 0u);
        EXPECT_EQ(r.completionPort, 0u);
        EXPECT_EQ(r.workerThread, 0u);
        EXPECT_EQ(r.queuedBytes, 0);
        EXPECT_EQ(r.receiveContext, nullptr);
        EXPECT_EQ(r.lastChange, vd::DateTime{});
        EXPECT_EQ(tcpClients[i].connectionIndex(), 0);
        EXPECT_EQ(s.inUse, 0);
        // An unused session's last fields hold a single empty field.
        EXPECT_EQ(s.lastFields.toVector(), std::vector<std::string>{""});
        EXPECT_EQ(s.pending.pendingBytes(), 0u);
    }
    if (untouched == 0) GTEST_SKIP() << "every record was used by an earlier test in this process";
}

TEST_F(SlotTable, ConnectionSlotsAreHeldOffForTwoWholeSecondsAfterRelease) {
    FakeClock clock(vd::test::freshClockStart());
    ScopedClock installed(clock);
    std::vector<int> taken;
    // Slots are handed out from 1 upward until the table is full.
    for (int i = 0; i < kConnectionSlots; ++i) taken.push_back(allocateConnection());
    EXPECT_EQ(taken.front(), 1);
    EXPECT_EQ(taken.back(), kConnectionSlots);
    EXPECT_EQ(allocateConnection(), 0);
    IocpClient client;
    EXPECT_EQ(client.connect("127.0.0.1", 1, onAnything, onAnything), 0) << "every slot taken";

    clock.advance(400);
    int released = 7;
    // releaseConnection takes the index by reference and sets it to 0 once the slot is given back.
    releaseConnection(released);
    EXPECT_EQ(released, 0);
    releaseConnection(released);  // an index of 0 is ignored
    // Release at 400 ms, now at 400 + 2599 = 2999 ms: 2.999 s have passed, so slot 7 is still held
    // off.
    clock.advance(2599);          // 2.999 s later: still 2 whole seconds
    EXPECT_EQ(allocateConnection(), 0);
    // At 3000 ms, 3 whole seconds have passed, and slot 7 is the only free slot.
    clock.advance(1);
    std::uint32_t generation = 0;
    EXPECT_EQ(allocateConnection(&generation), 7);
    EXPECT_EQ(connections[7].generation, generation);

    int again = 7;
    releaseConnection(again);
    // With the clock moved back, the time since release is negative, and the slot is handed out
    // again at once.
    clock.setLocal(vd::addSeconds(clock.localNow(), -60));  // the clock was set back
    EXPECT_EQ(allocateConnection(), 7);

    for (int index : taken) {
        int i = index;
        releaseConnection(i);
    }
    // Slot 7 was freed by the loop above, so this release changes nothing.
    int stays = 7;
    releaseConnection(stays);
    EXPECT_EQ(stays, 7) << "a slot not in use keeps the caller's index";
}

TEST_F(SlotTable, SessionsAreHeldOffForFiveWholeSecondsAfterRelease) {
    FakeClock clock(vd::test::freshClockStart());
    ScopedClock installed(clock);
    std::vector<std::pair<int, std::uint32_t>> taken;
    for (int i = 0; i < kSessionSlots; ++i) {
        std::uint32_t generation = 0;
        int index = allocateSession(&generation);
        ASSERT_NE(index, 0);
        taken.emplace_back(index, generation);
    }
    // Each session is released with the generation it was given.
    for (auto [index, generation] : taken) releaseSession(index, generation);

    MessageChannel channel;
    // 5999 ms after the releases every session is still held off, so connect fails and the channel
    // gets no session.
    clock.advance(5999);
    EXPECT_EQ(channel.connect("127.0.0.1", 1, onAnything, onAnything, onAnything), 0)
        << "every session released less than 6 whole seconds ago";
    EXPECT_EQ(channel.sessionIndex(), 0);
    // At 6000 ms the sessions are free again, and the lowest index, 1, comes first.
    clock.advance(1);
    std::uint32_t generation = 0;
    int index = allocateSession(&generation);
    EXPECT_EQ(index, 1);
    // A release that names another generation leaves the session in use.
    releaseSession(index, generation + 1);  // another generation's release does nothing
    EXPECT_EQ(sessions[1].inUse, 1);
    releaseSession(index, generation);
    EXPECT_EQ(sessions[1].inUse, 0);
}

}  // namespace
