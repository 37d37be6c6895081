/*
 * Tests IocpClient, which connects to a LoopbackPeer and hands arrived bytes and the peer's end of
 * the connection to recordReceive and recordClose on a worker thread, where callbackLog gathers
 * them. The tests look into the shared connections table, ioHeap and runningConnectionWorkers to
 * check that each end of a connection returns its slot, its heap blocks and its descriptors.
 * FakeClock and steerNextConnection decide which slot a connection takes and measure how long a
 * send pauses. Send tests cover queuedBytes, the cap set by net.max_unconfirmed_bytes, the pause
 * above five million unconfirmed bytes, and refusal when the heap is at its limit.
 */
#include "net/transport/iocp_client.h"

#include "tests/net/loopback_peer.h"
#include "tests/net/net_fixture.h"

#include <thread>

namespace vd::test {
namespace {

using namespace vd::net;

class IocpClientTest : public NetTest {
protected:
    // Connects client to peer; the index.
    int connect(IocpClient& client, LoopbackPeer& peer, int param = 5) {
        // A successful connect returns a slot index above 0, and param comes back in every
        // callback for this connection.
        int index = client.connect("127.0.0.1", peer.port(), recordClose, recordReceive, param);
        EXPECT_GT(index, 0);
        EXPECT_TRUE(peer.accept());
        return index;
    }

    // Sends until the peer's buffers are full, so sends stay unconfirmed.
    long long fillUntilBackedUp(IocpClient& client) {
        std::string block(256 * 1024, 'f');
        long long sent = 0;
        int queued = 0;
        // Blocks of 256 KiB are sent while fewer than 4,000,000 bytes are queued, so if nothing
        // else is queued the total stays below 4,262,144, short of the five million at which a
        // send pauses. The 256 MiB bound and a refused send also end the loop.
        while (client.queuedBytes() < 4'000'000 && sent < 256LL * 1024 * 1024) {
            if (!client.send(block, queued)) break;
            sent += static_cast<long long>(block.size());
        }
        return sent;
    }
};

TEST_F(IocpClientTest, DeliversArrivedBytesOnTheWorkerWithTheSessionAndParam) {
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer, 7);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.setSession(42), 1);
    EXPECT_EQ(client.session(), 42);
    EXPECT_EQ(client.setReceiveBufferSize(40960), 1);
    // A size of 0 is refused and returns 0; the earlier 40960 is kept.
    EXPECT_EQ(client.setReceiveBufferSize(0), 0);

    std::string data;
    for (int i = 0; i < 30000; ++i) data.push_back(static_cast<char>('a' + i % 26));
    ASSERT_TRUE(peer.write(data));
    std::string got;
    // The concatenation is rebuilt on each poll, because more receives can arrive between polls.
    ASSERT_TRUE(waitUntil([&] {
        got.clear();
        for (const auto& e : callbackLog().of(CallbackEvent::Receive)) got += e.bytes;
        return got.size() >= data.size();
    }));
    EXPECT_EQ(got, data);
    auto receives = callbackLog().of(CallbackEvent::Receive);
    // The receive posted at connect keeps its 4096-byte buffer, so the first delivery is at most
    // 4096 bytes, while later receives, posted after the resize, can be larger.
    EXPECT_LE(receives.front().bytes.size(), 4096u) << "the receive pending since connect keeps 4096 bytes";
    std::size_t largest = 0;
    for (const auto& e : receives) {
        largest = std::max(largest, e.bytes.size());
        EXPECT_EQ(e.session, 42);
        EXPECT_EQ(e.param, 7);
        // Each delivery runs on a worker thread and carries the session set after the connect and
        // the param given to it.
        EXPECT_NE(e.thread, std::this_thread::get_id());
    }
    EXPECT_GT(largest, 4096u) << "receives posted after the resize take up to 40960 bytes";
    EXPECT_EQ(client.received(), receives.back().bytes) << "outside the callback: the last receive";

    // The first close returns 1 and a second close returns 0.
    EXPECT_EQ(client.close(), 1);
    EXPECT_EQ(client.close(), 0);
}

TEST_F(IocpClientTest, ReceivedStillGivesTheLastReceiveAfterTheBufferWasResized) {
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer);
    EXPECT_EQ(client.received(), "") << "nothing received yet, nothing from an earlier connection";
    client.setReceiveBufferSize(40960);  // the pending receive keeps 4096; the next one gets the new buffer
    ASSERT_TRUE(peer.write("first"));
    ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Receive, 1));
    ConnectionRecord& record = connections[client.connectionIndex()];
    // This waits until the next receive has been posted with the new 40960-byte buffer, so the
    // check below shows that the resize did not lose the last bytes received.
    ASSERT_TRUE(waitUntil([&] {
        SectionHold hold(record.lock);
        return record.receiveSize == 40960;
    }));
    EXPECT_EQ(client.received(), "first");
    client.close();
}

TEST_F(IocpClientTest, ThePeerClosingGivesExactlyOneOnClose) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "orderly close");
        callbackLog().clear();
        LoopbackPeer peer;
        IocpClient client;
        int index = connect(client, peer, 9);
        client.setSession(3);
        if (reset) peer.resetClient();
        else peer.closeClient();
        // The wait for the workers to stop comes before the closes are counted, so a second Close
        // from the ending worker would have shown up.
        ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Close, 1));
        ASSERT_TRUE(waitUntil([] { return runningConnectionWorkers() == 0; }));
        auto closes = callbackLog().of(CallbackEvent::Close);
        ASSERT_EQ(closes.size(), 1u);
        EXPECT_EQ(closes[0].session, 3);
        EXPECT_EQ(closes[0].param, 9);
        EXPECT_NE(closes[0].thread, std::this_thread::get_id());

        int queued = 0;
        EXPECT_EQ(client.send("late", queued), 0);
        EXPECT_FALSE(client.isConnected());
        // After the peer's end the slot is free, but the object still holds its index, and close
        // still returns 1.
        EXPECT_EQ(client.connectionIndex(), index) << "the object keeps its index";
        EXPECT_EQ(connections[index].inUse, 0);
        EXPECT_EQ(client.close(), 1);
    }
}

TEST_F(IocpClientTest, TheEndOfAConnectionGivesBackItsQueuedSendsItsPortAndItsDescriptors) {
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "the peer resets" : "a local close");
        LoopbackPeer peer;
        const int descriptors = vd::test::openDescriptors();
        IocpClient client;
        connect(client, peer);
        // Taken after connect, because a slot keeps its receive context between connections; any
        // difference afterwards is sends that were queued and never freed.
        const std::size_t blocks = ioHeap->blocksInUse();  // the slot's receive context stays with it
        fillUntilBackedUp(client);
        ASSERT_GT(client.queuedBytes(), 0);
        if (reset) {
            peer.resetClient();
            ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Close, 1));
        } else {
            client.close();
            peer.closeClient();
        }
        ASSERT_TRUE(waitUntil([] { return runningConnectionWorkers() == 0; }));
        // In both rounds, the end of the connection must free every queued send and close the port
        // and socket it opened.
        EXPECT_EQ(ioHeap->blocksInUse(), blocks) << "queued sends left on the heap";
        EXPECT_EQ(vd::test::openDescriptors(), descriptors) << "the connection's port is still open";
        // Cleared so that the next round's waitFor counts only its own Close.
        callbackLog().clear();
    }
}

TEST_F(IocpClientTest, ALocalCloseGivesNoOnClose) {
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer);
    int queued = 0;
    // An empty send is refused and returns 0.
    EXPECT_EQ(client.send("", queued), 0) << "nothing to send";
    ASSERT_EQ(client.send("bye", queued), 1);
    EXPECT_EQ(peer.read(3), "bye");
    EXPECT_EQ(client.close(), 1);
    EXPECT_EQ(client.connectionIndex(), 0);
    EXPECT_TRUE(peer.seesEnd());
    // A local close gives no onClose, and that holds even once the workers have stopped.
    ASSERT_TRUE(waitUntil([] { return runningConnectionWorkers() == 0; }));
    EXPECT_EQ(callbackLog().count(CallbackEvent::Close), 0u);
    EXPECT_EQ(client.send("x", queued), 0);
}

TEST_F(IocpClientTest, AFailedConnectLeavesNothingBehind) {
    LoopbackPeer peer;
    int refusedPort = 0;
    {
        // The peer is destroyed at the end of the block, so a connect to this port is refused.
        LoopbackPeer gone;  // a port that was listening a moment ago and is not any more
        refusedPort = gone.port();
    }
    auto slotsInUse = [] {
        int n = 0;
        for (int i = 1; i <= kConnectionSlots; ++i) {
            vd::net::SectionHold hold(connections[i].lock);
            n += connections[i].inUse;
        }
        return n;
    };
    const int before = slotsInUse();
    IocpClient client;
    // A name that resolves to nothing must not fall back to a local address.
    EXPECT_EQ(client.connect("", peer.port(), recordClose, recordReceive), 0);
    EXPECT_EQ(client.connect("nosuchhost.invalid", peer.port(), recordClose, recordReceive), 0);
    EXPECT_EQ(client.connect("127.0.0.1", refusedPort, recordClose, recordReceive), 0);
    EXPECT_EQ(client.connectionIndex(), 0);
    EXPECT_EQ(slotsInUse(), before);

    EXPECT_TRUE(waitUntil([] { return runningConnectionWorkers() == 0; }));
    EXPECT_EQ(callbackLog().count(CallbackEvent::Close), 0u);
}

TEST_F(IocpClientTest, WithoutMemoryForTheReceiveContextConnectFails) {
    vd::hooks::FakeClock clock(vd::test::freshClockStart());
    vd::hooks::ScopedClock installed(clock);
    std::vector<int> blockers;
    // The predicate steers the connect onto a slot that has no receive context yet, so connect
    // must allocate one; the other slots are held in blockers until the end.
    int target = vd::test::steerNextConnection(
        clock, [](int i) { return !connections[i].receiveContext; }, blockers);
    ASSERT_NE(target, 0);
    LoopbackPeer peer;
    IocpClient client;
    // With the limit at the current use, the receive-context allocation fails and connect returns
    // 0 before any connection is attempted.
    ioHeap->setLimit(ioHeap->bytesInUse());
    EXPECT_EQ(client.connect("127.0.0.1", peer.port(), recordClose, recordReceive), 0);
    EXPECT_EQ(connections[target].inUse, 0) << "the slot goes back";
    EXPECT_EQ(connections[target].socket, 0u);
    EXPECT_FALSE(peer.accept(100)) << "it failed before connecting";
    ASSERT_TRUE(waitUntil([] { return runningConnectionWorkers() == 0; }));
    vd::test::releaseConnections(blockers);
}

TEST_F(IocpClientTest, QueuedBytesFallBackToZeroOnceThePeerHasReadEverything) {
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer);
    long long sent = fillUntilBackedUp(client);
    EXPECT_GT(client.queuedBytes(), 0);
    int before = client.queuedBytes();
    int queued = -1;
    ASSERT_EQ(client.send("tail", queued), 1);
    // The out count is queuedBytes from before "tail" was added, so it is above 0 and no more than
    // before.
    EXPECT_LE(queued, before + 0) << "the out count is the count from before the send";
    EXPECT_GT(queued, 0);
    sent += 4;

    EXPECT_EQ(static_cast<long long>(peer.read(static_cast<std::size_t>(sent)).size()), sent);
    EXPECT_TRUE(waitUntil([&] { return client.queuedBytes() == 0; }));
    client.close();
}

TEST_F(IocpClientTest, OnceEverythingWaitingHasGoneASendNoLongerPauses) {
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer);
    const long long sent = fillUntilBackedUp(client);
    EXPECT_EQ(static_cast<long long>(peer.read(static_cast<std::size_t>(sent)).size()), sent);
    ASSERT_TRUE(waitUntil([&] { return client.queuedBytes() == 0; }));
    vd::hooks::FakeClock clock(vd::test::freshClockStart());
    {
        vd::hooks::ScopedClock installed(clock);
        int queued = -1;
        // Once the peer has read everything, queuedBytes is 0, so this send reports 0 and takes no
        // time on the fake clock.
        ASSERT_EQ(client.send("next", queued), 1);
        EXPECT_EQ(queued, 0);
    }
    EXPECT_EQ(clock.elapsedMs(), 0u) << "the last send went pending, but nothing waits any more";
    EXPECT_EQ(peer.read(4), "next");
    client.close();
}

TEST_F(IocpClientTest, SendsPastTheUnconfirmedCapAreRefusedUntilThePeerCatchesUp) {
    // Caps unconfirmed bytes at 6,000,000. At 262,144 bytes a block, 22 blocks make 5,767,168, and
    // a 23rd would bring 6,029,312.
    vd::settings::set("net.max_unconfirmed_bytes", "6000000");
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer);
    std::string block(256 * 1024, 'c');
    long long sent = 0;
    int queued = 0;
    int refused = 0;
    // The loop stops at the first refusal, so exactly 1 shows that a refusal came within 400
    // sends.
    for (int i = 0; i < 400 && refused == 0; ++i) {
        if (client.send(block, queued)) sent += static_cast<long long>(block.size());
        else ++refused;
    }
    EXPECT_EQ(refused, 1) << "the cap stops a sender that runs ahead of the peer";
    EXPECT_LE(client.queuedBytes(), 6'000'000);
    EXPECT_TRUE(client.isConnected()) << "a refusal does not end the connection";

    EXPECT_EQ(static_cast<long long>(peer.read(static_cast<std::size_t>(sent)).size()), sent);
    EXPECT_TRUE(waitUntil([&] { return client.queuedBytes() == 0; }));
    // Once the peer has caught up, the same block is accepted again.
    EXPECT_EQ(client.send(block, queued), 1);
    client.close();
}

TEST_F(IocpClientTest, AboveFiveMillionUnconfirmedASendPausesOnceAndStillGoesOut) {
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer);
    std::string block(256 * 1024, 'b');
    int queued = 0;
    long long sent = 0;
    // Sends until more than 5,000,000 bytes are queued; the next send, timed on the fake clock,
    // must pause at least 1 ms and still return 1.
    while (client.queuedBytes() <= 5'000'000) {
        ASSERT_EQ(client.send(block, queued), 1);
        sent += static_cast<long long>(block.size());
    }
    vd::hooks::FakeClock clock(vd::test::freshClockStart());
    {
        vd::hooks::ScopedClock installed(clock);
        ASSERT_EQ(client.send(block, queued), 1);
    }
    sent += static_cast<long long>(block.size());
    EXPECT_GT(queued, 5'000'000);
    EXPECT_GE(clock.elapsedMs(), 1u) << "paused instead of refusing";
    EXPECT_EQ(static_cast<long long>(peer.read(static_cast<std::size_t>(sent)).size()), sent);
    client.close();
}

TEST_F(IocpClientTest, AnObjectWhoseSlotWasTakenAgainCannotReachTheNewConnection) {
    vd::hooks::FakeClock clock(vd::test::freshClockStart());
    vd::hooks::ScopedClock installed(clock);
    LoopbackPeer oldPeer;
    IocpClient stale;
    const int index = connect(stale, oldPeer);
    oldPeer.closeClient();  // the worker ends the connection; stale keeps the index
    ASSERT_TRUE(callbackLog().waitFor(CallbackEvent::Close, 1));
    ASSERT_TRUE(waitUntil([] { return runningConnectionWorkers() == 0; }));
    ASSERT_EQ(stale.connectionIndex(), index);

    std::vector<int> blockers;
    // The next connection is steered into the slot that stale still names.
    ASSERT_EQ(vd::test::steerNextConnection(
                  clock, [&](int i) { return i == index; }, blockers),
              index);

    LoopbackPeer newPeer;
    IocpClient fresh;
    ASSERT_EQ(connect(fresh, newPeer), index);
    int queued = 0;
    // Every call through stale, the send, isConnected and setSession, fails for the new connection
    // in that slot. Only close returns 1, and it only clears stale's own index.
    EXPECT_EQ(stale.send("wrong connection", queued), 0);
    EXPECT_FALSE(stale.isConnected());
    EXPECT_EQ(stale.setSession(99), 0);
    EXPECT_EQ(stale.close(), 1);
    EXPECT_EQ(stale.connectionIndex(), 0);
    EXPECT_TRUE(fresh.isConnected());
    // The stale close must not end the new connection: the exchange that follows
    // shows that nothing came before it, neither bytes nor the end.
    ASSERT_EQ(fresh.send("right", queued), 1);
    EXPECT_EQ(newPeer.read(5), "right");

    fresh.close();
    vd::test::releaseConnections(blockers);
    ASSERT_TRUE(waitUntil([] { return runningConnectionWorkers() == 0; }));  // before the clock goes
}

TEST_F(IocpClientTest, ASendWithoutMemoryIsRefused) {
    LoopbackPeer peer;
    IocpClient client;
    connect(client, peer);
    // With the limit at the current use, a send cannot get heap memory and returns 0. SIZE_MAX
    // then removes the limit, and the next send goes out.
    ioHeap->setLimit(ioHeap->bytesInUse());
    int queued = 0;
    EXPECT_EQ(client.send("no room", queued), 0);
    ioHeap->setLimit(static_cast<std::size_t>(-1));
    EXPECT_EQ(client.send("room", queued), 1);
    EXPECT_EQ(peer.read(4), "room");
    client.close();
}

}  // namespace
}  // namespace vd::test
