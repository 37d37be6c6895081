/*
 * Tests how servers start, stop and share the fixed table of server records: module set-up,
 * argument defaults, restarting a running server, a full table, the hold-off after release,
 * undoing a failed start, and the lower bounds the setters apply. The tests read the global
 * serverTable record of a server through its serverId and hold that record's serverLock while they
 * read fields that the server threads also change. Time is paused only while no server runs, so
 * the slot hold-off can be checked at exact seconds.
 */
#include "net/server/iocp_server.h"
#include "net/server/server_arguments.h"
#include "net/server/server_table.h"

#include "tests/net/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace vd::net;
using vd::test::LoopbackClient;
using vd::test::openDescriptors;
using vd::test::ServerEvent;
using vd::test::serverEvents;
using vd::test::waitUntil;

using ServerStart = vd::test::ServerTest;

// serverId is an index into serverTable; it is only meaningful while the server holds a slot (id
// greater than 0).
ServerRecord& recordOf(const IocpServer& server) { return serverTable[server.serverId()]; }

TEST_F(ServerStart, ModuleStartUpBuildsOneHundredFreshServerSlots) {
    EXPECT_EQ(initNetworkingModule(), 0);
    ServerRecord* table = serverTable;
    // A second set-up call returns 0 and leaves the table pointer unchanged.
    EXPECT_EQ(initNetworkingModule(), 0);
    EXPECT_EQ(serverTable, table) << "a second call changes nothing";
    int fresh = 0;
    // Record ids run from 1 to kServerSlots inclusive; index 0 is not a server.
    for (int id = 1; id <= kServerSlots; ++id) {
        ServerRecord& r = serverTable[id];
        vd::net::SectionHold hold(r.serverLock);
        // A record that was ever used has a non-zero lastChange and may hold the values of an
        // earlier server, so only untouched records are checked.
        if (r.lastChange != vd::DateTime{}) continue;  // used by an earlier test in this process
        ++fresh;
        EXPECT_EQ(r.inUse, 0);
        ASSERT_NE(r.connections, nullptr);
        // An untouched record holds 10 connection entries and 10 worker entries, and no thread has
        // been started for it.
        EXPECT_EQ(r.connections->count, 10);
        EXPECT_EQ(r.workers.size(), 10u);
        for (const WorkerThread& w : r.workers) EXPECT_EQ(w.handle(), 0u);
        EXPECT_EQ(r.maintenanceThread.handle(), 0u);
    }
    // Every record was skipped, so nothing was checked and the test reports a skip instead of a
    // pass.
    if (fresh == 0) GTEST_SKIP() << "every slot was used by an earlier test in this process";
}

TEST_F(ServerStart, ArgumentsLeftOutTakeTheirDefaults) {
    struct Case {
        std::string bind;
        int port, workers, slots, param, timeout, rearms;
        ServerArguments want;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0, 0, {"0.0.0.0", 80, 3, 100, 0, 60, 1}},
        {"", -1, -2, -3, -4, -5, -6, {"0.0.0.0", 80, 3, 100, 0, -5, 1}},  // only 0 becomes 60
        {"127.0.0.1", 6872, 5, 20, 9, 30, 1, {"127.0.0.1", 6872, 5, 20, 9, 30, 1}},
        {"localhost", 1, 1, 1, 0, 1, 2, {"127.0.0.1", 1, 1, 1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bind + " " + std::to_string(c.port));
        ServerArguments got =
            normaliseServerArguments(c.bind, c.port, c.workers, c.slots, c.param, c.timeout, c.rearms);
        EXPECT_EQ(got.bindAddress, c.want.bindAddress);
        EXPECT_EQ(got.port, c.want.port);
        EXPECT_EQ(got.workerCount, c.want.workerCount);
        EXPECT_EQ(got.slotCount, c.want.slotCount);
        EXPECT_EQ(got.callbackParam, c.want.callbackParam);
        EXPECT_EQ(got.defaultTimeout, c.want.defaultTimeout);
        EXPECT_EQ(got.maxRearms, c.want.maxRearms);
    }

    // And as the running server keeps them.
    port = vd::test::freeLoopbackPort();
    // Only the callbacks, address and port are given, so the record must show the defaults from
    // the table above.
    int id = server.start(recorders().accept, recorders().close, recorders().receive, "127.0.0.1", port);
    ASSERT_GT(id, 0);
    ServerRecord& r = recordOf(server);
    vd::net::SectionHold hold(r.serverLock);
    EXPECT_EQ(r.bindAddress, "127.0.0.1");
    EXPECT_EQ(r.listenPort, port);
    EXPECT_EQ(r.workerCount, 3);
    EXPECT_EQ(r.workers.size(), 3u);
    EXPECT_EQ(r.slotCount, 100);
    EXPECT_EQ(r.connections->count, 100);
    EXPECT_EQ(r.callbackParam, 0);
    EXPECT_EQ(r.defaultTimeout, 60);
    EXPECT_EQ(r.maxRearms, 1);
    // No time-out callback was passed, so none is stored.
    EXPECT_EQ(r.onTimeout, nullptr);
    EXPECT_NE(r.maintenanceThread.handle(), 0u);
}

TEST_F(ServerStart, StartWhileRunningStopsTheServerAndTakesTheNextSlot) {
    int first = startServer();
    ASSERT_GT(first, 0);
    // The free count is filled in by a maintenance pass, and none has finished this soon after
    // start.
    EXPECT_EQ(server.freeSlotCount(), 0) << "no maintenance pass has finished yet";
    EXPECT_EQ(server.onlineCount(), 0);
    LoopbackClient client(port);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));

    // Starting again while running stops the first server before it takes a record.
    int second = server.start(recorders().accept, recorders().close, recorders().receive, "127.0.0.1", port, 1, 2);
    // The record just released is held off, so the next free id is first + 1.
    EXPECT_EQ(second, first + 1) << "the first slot is held off after its release";
    EXPECT_EQ(server.serverId(), second);
    EXPECT_EQ(serverTable[first].inUse, 0);
    EXPECT_TRUE(client.seesEnd()) << "stopping closed the first server's connection";
    // Stopping closed the first server's connection without reporting any Close event.
    EXPECT_EQ(serverEvents().count(ServerEvent::Close), 0u) << "stop calls no callback";
}

TEST_F(ServerStart, WhenEveryServerSlotIsTakenAFreshStartFails) {
    std::vector<int> taken;
    // allocateServer returns 0 once no record is free, so the loop collects every id.
    for (int id; (id = allocateServer()) != 0;) taken.push_back(id);
    EXPECT_EQ(taken.size(), static_cast<std::size_t>(kServerSlots));
    // With the table full, start fails with 0 and the server is left without an id.
    EXPECT_EQ(startServer(), 0);
    EXPECT_EQ(server.serverId(), 0);
    EXPECT_FALSE(server.stop());
    // As in the hold-off test below, each record is marked unused under its lock before it is
    // given back with releaseServer.
    for (int id : taken) {
        vd::net::SectionHold hold(serverTable[id].serverLock);
        serverTable[id].inUse = 0;
    }
    for (int id : taken) releaseServer(id);
}

TEST_F(ServerStart, AStoppedServersSlotIsHeldOffForFiveSeconds) {
    int first = startServer();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(server.stop());
    // lastChange of the released record marks the moment the hold-off counts from.
    const vd::DateTime released = serverTable[first].lastChange;

    IocpServer other;
    auto none = [](int, vd::net::platform::SocketId, int, int) {};
    // A second server started during the hold-off must take a different record.
    int meanwhile = other.start(
        none, none, [](int, int, vd::net::platform::SocketId, int, int) {}, "127.0.0.1", vd::test::freeLoopbackPort(),
        1, 1);
    EXPECT_GT(meanwhile, 0);
    EXPECT_NE(meanwhile, first);
    ASSERT_TRUE(other.stop());

    // No server runs now, so time can stand still while the slots are counted.
    time.pause();
    // Exactly 5 s after the release the record is still held off; at 6 s it is handed out again.
    time.clock().setLocal(vd::addSeconds(released, 5));
    int early = allocateServer();
    EXPECT_NE(early, first) << "5 whole seconds after the release";
    // Given back at once so that the check at 6 s sees the table as before.
    serverTable[early].inUse = 0;
    releaseServer(early);
    time.clock().setLocal(vd::addSeconds(released, 6));
    EXPECT_EQ(allocateServer(), first);
    serverTable[first].inUse = 0;
    releaseServer(first);
    time.resume();
}

TEST_F(ServerStart, AFailedStartUndoesEverythingAndGivesTheSlotBack) {
    // Someone else listens on the port: the bind fails.
    int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding loopback with port 0 lets the kernel pick a free port, which getsockname then reads
    // back.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(busy, 4), 0);
    socklen_t size = sizeof at;
    ::getsockname(busy, reinterpret_cast<sockaddr*>(&at), &size);
    // Counted after the busy socket is open, so a failed start must leave the count exactly as it
    // is.
    const int descriptors = openDescriptors();

    // The bind fails on the busy port, so start returns 0.
    EXPECT_EQ(
        server.start(recorders().accept, recorders().close, recorders().receive, "127.0.0.1", ntohs(at.sin_port), 2, 8),
        0);
    EXPECT_EQ(server.serverId(), 0);
    EXPECT_FALSE(server.stop());
    // Neither workers nor a maintenance thread may be left running.
    EXPECT_EQ(vd::net::runningServerThreads(), 0);
    EXPECT_EQ(openDescriptors(), descriptors);
    // No record may be left marked in use or stopping.
    for (int id = 1; id <= kServerSlots; ++id) {
        EXPECT_EQ(serverTable[id].inUse, 0) << id;
        EXPECT_EQ(serverTable[id].stopping, 0) << id;
    }
    ::close(busy);

    // A null accept callback is refused, even on a free port.
    EXPECT_EQ(server.start(nullptr, recorders().close, recorders().receive, "127.0.0.1", vd::test::freeLoopbackPort()),
              0)
        << "the callbacks it would call are required";
    // 70000 lies above the highest TCP port, 65535.
    EXPECT_EQ(server.start(recorders().accept, recorders().close, recorders().receive, "127.0.0.1", 70000), 0)
        << "no such port";
}

TEST_F(ServerStart, StopEndsEveryThreadAndClosesEverySocketWithoutCallbacks) {
    const int descriptors = openDescriptors();
    ASSERT_GT(startServer({.slots = 6, .workers = 3}), 0);
    // Three workers plus one maintenance thread make four threads.
    EXPECT_EQ(vd::net::runningServerThreads(), 4);
    LoopbackClient a(port);
    LoopbackClient b(port);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 2));

    EXPECT_TRUE(server.stop());
    EXPECT_EQ(vd::net::runningServerThreads(), 0) << "stop waits for its threads";
    EXPECT_EQ(server.serverId(), 0);
    // After the first stop the id is 0, so a second stop returns false.
    EXPECT_FALSE(server.stop());
    EXPECT_TRUE(a.seesEnd());
    EXPECT_TRUE(b.seesEnd());
    EXPECT_EQ(serverEvents().count(ServerEvent::Close), 0u);
    EXPECT_FALSE(server.send(1, 1, "late"));
    EXPECT_FALSE(server.isConnected(1));
    // The clients' own sockets were opened after the snapshot, so they are closed before the
    // descriptors are counted again.
    a.close();
    b.close();
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(ServerStart, SettersRaiseTheirValuesToTheirMinimums) {
    // Each setter returns false while no server is running.
    EXPECT_FALSE(server.setMaxRearms(20)) << "no server";
    EXPECT_FALSE(server.setDefaultTimeout(20));
    EXPECT_FALSE(server.setConnectionTimeout(1, 20));
    ASSERT_GT(startServer(), 0);
    ServerRecord& r = recordOf(server);
    auto maxRearms = [&] {
        vd::net::SectionHold hold(r.serverLock);
        return r.maxRearms;
    };
    auto defaultTimeout = [&] {
        vd::net::SectionHold hold(r.serverLock);
        return r.defaultTimeout;
    };
    EXPECT_TRUE(server.setMaxRearms(3));
    // 3 is below the minimum of 10, so 10 is stored; 25 is kept as it is.
    EXPECT_EQ(maxRearms(), 10);
    EXPECT_TRUE(server.setMaxRearms(25));
    EXPECT_EQ(maxRearms(), 25);
    EXPECT_TRUE(server.setDefaultTimeout(0));
    // A default time-out of 0 is raised to 1.
    EXPECT_EQ(defaultTimeout(), 1);
    // A negative time-out for one slot still succeeds, leaving between 0 and 1 s.
    EXPECT_TRUE(server.setConnectionTimeout(2, -4));
    EXPECT_GE(server.secondsLeft(2), 0);
    EXPECT_LE(server.secondsLeft(2), 1);
    // Slot 0 is no connection, and with 4 slots slot 5 is out of range.
    EXPECT_FALSE(server.setConnectionTimeout(0, 5));
    EXPECT_FALSE(server.setConnectionTimeout(5, 5)) << "only 4 slots";
}

}  // namespace
