/*
 * Drives a running IocpServer from loopback clients through the ServerTest fixture and checks what
 * its recording handlers saw. A test sets its ServerScript before startServer, because each
 * handler reads the script afresh on every event on a server thread, then logs a ServerEvent that
 * the test waits for through serverEvents(). The fake clock's time.jump moves the calendar so idle
 * time-outs and slot re-arms happen without real waiting. Each test covers one part of the
 * contract: receive bounds, closes and re-arming, refused sends and their heap blocks, the queue
 * cap, accepts starved of descriptors, calls refused on server threads, and stale accept
 * completions.
 */
#include "net/platform/port_internals.h"
#include "net/server/iocp_server.h"
#include "net/server/server_table.h"

#include "tests/net/server_fixture.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace vd::net;
using vd::test::LoopbackClient;
using vd::test::ServerEvent;
using vd::test::serverEvents;
using vd::test::ServerScript;
using vd::test::waitUntil;

using ServerIo = vd::test::ServerTest;

// Repeats a 23-letter cycle from 'a' to 'w', so a shifted or dropped chunk shows up in a
// comparison; for example, index 25 gives 'a' + 25 % 23 = 'c'.
std::string pattern(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 23));
    return s;
}

// The accept hook tags the connection with 40 + slot, so each receive can be checked against the
// accept it belongs to.
TEST_F(ServerIo, EchoesThroughReadReceivedOnTheWorkers) {
    setScript(ServerScript{
        .echo = true, .onAccept = [this](const ServerEvent& e) { server.setConnectionValue(e.slot, 40 + e.slot); }});
    ASSERT_GT(startServer(), 0);
    LoopbackClient client(port);
    ASSERT_TRUE(client.write("hello server"));
    EXPECT_EQ(client.read(12), "hello server");

    // With at most 40,960 bytes per receive, 200,000 bytes need at least five receives, since four
    // give only 163,840.
    const std::string big = pattern(200'000);  // several receives of up to 40,960 bytes
    ASSERT_TRUE(client.write(big));
    // EXPECT_TRUE on == keeps a failure from printing both 200,000-byte strings.
    EXPECT_TRUE(client.read(big.size()) == big);

    // The echo can reach the client before its receive is logged.
    const std::string sent = "hello server" + big;
    std::string received;
    // The log only grows, so each pass rebuilds the concatenation from every receive logged so far
    // instead of appending to the last result.
    ASSERT_TRUE(waitUntil([&] {
        received.clear();
        for (const ServerEvent& e : serverEvents().of(ServerEvent::Receive)) received += e.bytes;
        return received.size() >= sent.size();
    }));
    EXPECT_TRUE(received == sent) << "what onReceive read is what the client sent";

    auto accepts = serverEvents().of(ServerEvent::Accept);
    ASSERT_EQ(accepts.size(), 1u);
    const ServerEvent& accepted = accepts[0];
    EXPECT_EQ(accepted.param, 7);
    // Handlers run on the server's threads, never on the test's own thread.
    EXPECT_NE(accepted.thread, std::this_thread::get_id());
    for (const ServerEvent& e : serverEvents().of(ServerEvent::Receive)) {
        EXPECT_EQ(e.slot, accepted.slot);
        EXPECT_EQ(e.socket, accepted.socket);
        // The value set in onAccept must reach every later receive on that connection.
        EXPECT_EQ(e.userValue, 40 + accepted.slot);
        EXPECT_EQ(static_cast<std::size_t>(e.byteCount), e.bytes.size());
        EXPECT_LE(e.byteCount, 40960);
    }

    std::string address;
    int remotePort = 0;
    vd::net::platform::SocketId socket = 0;
    // Fills address, port and socket for the slot; each output is compared with what the client
    // and the accept saw.
    server.clientAddress(accepted.slot, &address, &remotePort, &socket);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(remotePort, client.localPort());
    EXPECT_EQ(socket, accepted.socket);
    EXPECT_TRUE(server.isConnected(accepted.slot));
    // Even the connection's own socket reads nothing once onReceive has returned.
    EXPECT_EQ(server.readReceived(accepted.slot, 12, accepted.socket), "")
        << "outside onReceive the buffer belongs to the next receive";
}

TEST_F(ServerIo, ClientAddressGivesTheClientsPortAndZerosBeforeAnyAccept) {
    ASSERT_GT(startServer({.slots = 2}), 0);
    std::string address = "unset";
    int remotePort = -1;
    // A null socket pointer is allowed when only the address and port are wanted. Slot 2 has no
    // client yet, so zeros come back.
    server.clientAddress(2, &address, &remotePort, nullptr);
    EXPECT_EQ(address, "0.0.0.0");
    EXPECT_EQ(remotePort, 0);

    // Asks for local port 50000 and, if that connection fails, uses another free port, so
    // remotePort is compared with whatever port the client ended up with.
    auto client = std::make_unique<LoopbackClient>(port, 50000);
    if (!client->connected()) client = std::make_unique<LoopbackClient>(port, vd::test::freeLoopbackPort());
    ASSERT_TRUE(client->connected());
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
    const int slot = serverEvents().of(ServerEvent::Accept)[0].slot;
    server.clientAddress(slot, &address, &remotePort, nullptr);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(remotePort, client->localPort());
}

// The results live in a static so the script lambda, which captures only this, can fill them for
// the test thread to check after the receive is logged.
TEST_F(ServerIo, ReadReceivedNeverReadsPastTheLastReceiveNorForAnotherSocket) {
    struct Reads {
        std::string asked, more, otherSocket, none;
    };
    static Reads reads;
    setScript(ServerScript{.onReceive = [this](const ServerEvent& e) {
        reads.asked = server.readReceived(e.slot, e.byteCount, e.socket);
        // Asking for 100 bytes more still returns only the seven received; a socket that is not
        // the slot's, or a count of zero, returns nothing.
        reads.more = server.readReceived(e.slot, e.byteCount + 100, e.socket);
        reads.otherSocket = server.readReceived(e.slot, e.byteCount, e.socket + 1000);
        reads.none = server.readReceived(e.slot, 0, e.socket);
    }});
    ASSERT_GT(startServer(), 0);
    LoopbackClient client(port);
    ASSERT_TRUE(client.write("seven b"));
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Receive, 1));
    EXPECT_EQ(reads.asked, "seven b");
    EXPECT_EQ(reads.more, "seven b");
    EXPECT_EQ(reads.otherSocket, "");
    EXPECT_EQ(reads.none, "");
}

// One slot, so every connection uses slot 1; the server is stopped at the end of each pass so the
// next pass can start it again on a fresh port.
TEST_F(ServerIo, AClientLeavingGivesOneOnCloseAndTheSlotServesTheNextClient) {
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "orderly close");
        serverEvents().clear();
        ASSERT_GT(startServer({.slots = 1}), 0);
        auto first = std::make_unique<LoopbackClient>(port);
        ASSERT_TRUE(first->write("x"));
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Receive, 1));
        // Read after the receive, so the accept is surely logged.
        const ServerEvent old = serverEvents().of(ServerEvent::Accept).at(0);
        if (reset) first->reset();
        else first->close();
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Close, 1));
        const ServerEvent closed = serverEvents().of(ServerEvent::Close).at(0);
        EXPECT_EQ(closed.slot, 1);
        EXPECT_EQ(closed.socket, old.socket);
        EXPECT_EQ(closed.param, 7);

        LoopbackClient next(port);
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 2));
        const ServerEvent now = serverEvents().of(ServerEvent::Accept).at(1);
        EXPECT_EQ(now.slot, 1);
        EXPECT_NE(now.socket, old.socket) << "a re-armed slot never gets the previous socket back";
        // The re-armed slot starts with userValue 0 again.
        EXPECT_EQ(now.userValue, 0);
        // A send addressed to the previous socket is refused even though the slot is connected
        // again.
        EXPECT_FALSE(server.send(1, old.socket, "stale"));
        EXPECT_TRUE(server.send(1, now.socket, "fresh"));
        EXPECT_EQ(next.read(5), "fresh");
        EXPECT_EQ(serverEvents().count(ServerEvent::Close), 1u);
        ASSERT_TRUE(server.stop());
    }
}

// A disconnect from onAccept, from onReceive or from the test thread must give one onClose, never
// two.
TEST_F(ServerIo, DisconnectInsideOrOutsideACallbackGivesExactlyOneOnClose) {
    enum Where { InAccept, InReceive, Outside };
    for (Where where : {InAccept, InReceive, Outside}) {
        SCOPED_TRACE(where);
        serverEvents().clear();
        ServerScript script;
        if (where == InAccept) script.onAccept = [this](const ServerEvent& e) { server.disconnect(e.slot); };
        if (where == InReceive) script.onReceive = [this](const ServerEvent& e) { server.disconnect(e.slot); };
        setScript(script);
        ASSERT_GT(startServer({.slots = 2, .timeout = 30}), 0);
        LoopbackClient client(port);
        ASSERT_TRUE(client.write("bye"));
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
        const int slot = serverEvents().of(ServerEvent::Accept)[0].slot;
        if (where == Outside) {
            ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Receive, 1));
            EXPECT_TRUE(server.disconnect(slot));
            EXPECT_FALSE(server.send(slot, serverEvents().of(ServerEvent::Accept)[0].socket, "x"))
                << "a closing slot sends nothing";
            EXPECT_TRUE(client.seesEnd());
            // An aborted pending receive is not a close: the idle time-out
            // finishes it. (If the worker had not posted its next receive yet,
            // the failed post closes at once; either way there is one close.)
            time.jump(31);
        }
        ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Close, 1));
        EXPECT_TRUE(client.seesEnd());
        EXPECT_EQ(serverEvents().of(ServerEvent::Close)[0].slot, slot);
        const std::uint64_t at = time.clock().elapsedMs();
        // The ticker moves the clock about five times as fast as real time, so 500 fake ms is
        // roughly 100 real ms of maintenance passes, giving time for any second close to show.
        ASSERT_TRUE(waitUntil([&] { return time.clock().elapsedMs() > at + 500; }));  // several passes
        EXPECT_EQ(serverEvents().count(ServerEvent::Close), 1u);
        // After its onClose the slot is armed for a new client, so nothing is connected there to
        // disconnect.
        EXPECT_FALSE(server.disconnect(slot)) << "armed again, nobody to disconnect";
        ASSERT_TRUE(server.stop());
    }
}

// The first send comes before any start and must be refused. The heap's block count is taken once
// a client is connected, so any copy a refused send kept would raise it.
TEST_F(ServerIo, RefusedSendsQueueNothingAndFreeTheirCopy) {
    EXPECT_FALSE(server.send(1, 1, "no server"));
    ASSERT_GT(startServer({.slots = 2}), 0);
    LoopbackClient client(port);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
    const ServerEvent accepted = serverEvents().of(ServerEvent::Accept)[0];
    // With two slots, the one the client did not get has no client.
    const int idle = accepted.slot == 1 ? 2 : 1;
    vd::net::platform::PrivateHeap& heap = *serverTable[server.serverId()].serverHeap;
    const std::size_t blocks = heap.blocksInUse();

    struct Case {
        const char* what;
        int slot;
        vd::net::platform::SocketId socket;
        std::string data;
    };
    // Slots are numbered from 1, so with two slots both 0 and 3 are out of range.
    const Case refused[] = {
        {"empty data", accepted.slot, accepted.socket, ""},
        {"another socket", accepted.slot, accepted.socket + 1, "x"},
        {"slot 0", 0, accepted.socket, "x"},
        {"beyond the last slot", 3, accepted.socket, "x"},
        {"a slot without a client", idle, accepted.socket, "x"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        int queued = -1;
        EXPECT_FALSE(server.send(c.slot, c.socket, c.data, &queued));
    }
    EXPECT_EQ(heap.blocksInUse(), blocks);
    EXPECT_EQ(server.queuedBytes(accepted.slot), 0);

    // Null means no queued-bytes output; 90 is the idle time-out, and the check of 88 or more
    // allows for the clock moving while the test runs.
    EXPECT_TRUE(server.send(accepted.slot, accepted.socket, "ok", nullptr, 90));
    EXPECT_EQ(client.read(2), "ok");
    EXPECT_GE(server.secondsLeft(accepted.slot), 88) << "an idle time-out above 1 becomes the connection's";
    // A send's copy is freed only when its completion is taken, so the count is waited for, not
    // read once.
    EXPECT_TRUE(waitUntil([&] { return heap.blocksInUse() == blocks; })) << "the completed send's copy is freed";
}

TEST_F(ServerIo, AClientThatNeverReadsStaysWithinTheCap) {
    // The cap of 1,048,576 bytes holds 16 chunks of 65,536, but the kernel takes bytes off the
    // queue and completions lower the count, so more than 16 sends may pass before one is refused.
    constexpr int kCap = 1 << 20;
    vd::settings::set("net.server_max_queued_bytes", std::to_string(kCap));
    ASSERT_GT(startServer({.slots = 1}), 0);
    auto client = std::make_unique<LoopbackClient>(port);
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 1));
    const ServerEvent accepted = serverEvents().of(ServerEvent::Accept)[0];
    vd::net::platform::PrivateHeap& heap = *serverTable[server.serverId()].serverHeap;
    const std::size_t blocks = heap.blocksInUse();

    const std::string chunk(64 * 1024, 'q');
    long long sent = 0;
    int refusedAt = -1;
    for (int i = 0; i < 2000 && refusedAt < 0; ++i) {
        int before = -1;
        const int queued = server.queuedBytes(1);
        // before receives what was queued ahead of this send; queued was read just earlier, and
        // only completions can have lowered it since.
        if (!server.send(1, accepted.socket, chunk, &before)) refusedAt = i;
        else {
            EXPECT_LE(before, queued) << "what was queued before this send; completions only lower it";
            sent += static_cast<long long>(chunk.size());
        }
        // Checked after every send, so the queued count may never pass the cap even for a moment.
        ASSERT_LE(server.queuedBytes(1), kCap);
    }
    ASSERT_GE(refusedAt, 0) << "the cap refuses sends to a client that reads nothing";

    // Once the client reads, every queued byte arrives and the count falls to 0.
    EXPECT_EQ(client->read(static_cast<std::size_t>(sent)).size(), static_cast<std::size_t>(sent));
    EXPECT_TRUE(waitUntil([&] { return server.queuedBytes(1) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return heap.blocksInUse() == blocks; }));

    // Sends still queued when the client goes are freed all the same.
    for (int i = 0; i < 2000 && server.send(1, accepted.socket, chunk); ++i) {}
    EXPECT_GT(server.queuedBytes(1), 0);
    client->reset();
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Close, 1));
    EXPECT_TRUE(waitUntil([&] { return heap.blocksInUse() == blocks; }));
}

// Lowers the process's descriptor limit near what is open and takes every
// descriptor left, so the next one anybody asks for is refused; gives them all
// back, and the limit too, when it goes.
class DescriptorsTaken {
public:
    // The limit becomes the highest open descriptor plus 64, capped at the hard maximum; with 40
    // as the highest, the limit is 104, and the loop then takes every free number below it.
    DescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_max, static_cast<rlim_t>(highest) + 64);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        // open fails once the lowered limit is reached, which ends the loop.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
    }
    ~DescriptorsTaken() {
        // Descriptors are closed before the old limit returns; the destructor restores both.
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorsTaken(const DescriptorsTaken&) = delete;
    DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

// Clients connect while the process has no descriptor to spare, so the server cannot accept them;
// once descriptors come back it must accept every waiting client with no new connection to wake
// it.
TEST_F(ServerIo, ClientsLeftInTheBacklogWithoutDescriptorsAreAcceptedOnceDescriptorsComeBack) {
    setScript(ServerScript{.echo = true});
    ASSERT_GT(startServer({.slots = 8}), 0);
    constexpr int kClients = 4;
    // The clients' sockets are made first: connecting takes no descriptor.
    std::vector<int> clients;
    // socket() takes a descriptor, so these are made before DescriptorsTaken takes what is left.
    for (int i = 0; i < kClients; ++i) clients.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    {
        DescriptorsTaken taken;
        for (int i = 0; i < kClients; ++i) {
            ASSERT_EQ(::connect(clients[i], reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << i;
            ASSERT_TRUE(vd::test::writeAll(clients[i], "client " + std::to_string(i)));
        }
        // Two refusals: the second began after every client was waiting.
        const std::uint64_t refused = vd::net::platform::detail::acceptsStarved.count();
        // Waits for two more starved accepts than were counted on entry, so at least one refused
        // accept began after all four clients were queued.
        ASSERT_TRUE(waitUntil([&] { return vd::net::platform::detail::acceptsStarved.count() >= refused + 2; }));
        EXPECT_EQ(serverEvents().count(ServerEvent::Accept), 0u) << "no descriptor to accept with";
    }
    // No new client arrives to wake the listener: the backlog drains by itself.
    EXPECT_TRUE(serverEvents().waitFor(ServerEvent::Accept, kClients));
    for (int i = 0; i < kClients; ++i) {
        // Each message is "client i", eight bytes for i below 10, and is echoed once the
        // connection is accepted.
        EXPECT_EQ(vd::test::readUpTo(clients[i], 8, 10000), "client " + std::to_string(i));
        ::close(clients[i]);
    }
}

// The script calls stop and start from inside onReceive, on a worker; both are refused there: stop
// gives false and start gives 0.
TEST_F(ServerIo, StartAndStopRefuseOnTheServersOwnThreads) {
    static std::atomic<int> stopped{-1};
    static std::atomic<int> restarted{-1};
    // The echo is sent before the onReceive hook runs, so the client gets "ping" whatever stop and
    // start do.
    setScript(ServerScript{.echo = true, .onReceive = [this](const ServerEvent&) {
                               stopped = server.stop() ? 1 : 0;
                               auto none = [](int, platform::SocketId, int, int) {};
                               restarted = server.start(
                                   none, none, [](int, int, platform::SocketId, int, int) {}, "127.0.0.1", port);
                           }});
    const int id = startServer();
    ASSERT_GT(id, 0);
    LoopbackClient client(port);
    ASSERT_TRUE(client.write("ping"));
    EXPECT_EQ(client.read(4), "ping");
    // The client may read the echo before the hook has stored its results, so the test waits for
    // restarted to change.
    ASSERT_TRUE(waitUntil([] { return restarted.load() != -1; }));
    EXPECT_EQ(stopped.load(), 0);
    EXPECT_EQ(restarted.load(), 0);
    EXPECT_EQ(server.serverId(), id) << "still running";
}

TEST_F(ServerIo, ACompletionOfAnAbandonedAcceptIsNotTakenForTheSlotsNextOne) {
    // One worker, held inside onReceive: completions queue up behind it while the
    // maintenance thread re-arms the other slot twice.
    static std::atomic<bool> holding{false};
    static std::atomic<bool> release{false};
    // The flags are statics and are reset here, so an earlier run leaves no state behind.
    holding = false;
    release = false;
    // The long timeout set on accept keeps the held connection from timing out while its worker is
    // blocked.
    setScript(ServerScript{.echo = true,
                           .onAccept = [this](const ServerEvent& e) { server.setConnectionTimeout(e.slot, 100000); },
                           .onReceive =
                               [](const ServerEvent& e) {
                                   if (e.bytes != "hold") return;
                                   holding = true;
                                   while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                               }});
    ASSERT_GT(startServer({.slots = 2, .workers = 1, .timeout = 5}), 0);
    LoopbackClient holder(port);
    ASSERT_TRUE(holder.write("hold"));
    ASSERT_TRUE(waitUntil([] { return holding.load(); }));
    // The slot the holder did not take.
    const int other = serverEvents().of(ServerEvent::Accept).at(0).slot == 1 ? 2 : 1;
    // The slot's socket, read through clientAddress, changes each time the slot is re-armed.
    auto socketOf = [&] {
        vd::net::platform::SocketId socket = 0;
        server.clientAddress(other, nullptr, nullptr, &socket);
        return socket;
    };

    // Waiting in the backlog, each is taken by the re-armed accept at once; the
    // first one's connection is closed again by the second re-arm.
    LoopbackClient first(port);
    vd::net::platform::SocketId before = socketOf();
    // Sixteen seconds is past the 5-second time-out given at start, so maintenance re-arms the
    // other slot.
    time.jump(16);
    ASSERT_TRUE(waitUntil([&] { return socketOf() != before; }));
    LoopbackClient second(port);
    before = socketOf();
    time.jump(16);
    ASSERT_TRUE(waitUntil([&] { return socketOf() != before; }));
    EXPECT_TRUE(first.seesEnd());

    // Lets the worker go, and it then takes the completions queued behind it.
    release = true;
    ASSERT_TRUE(serverEvents().waitFor(ServerEvent::Accept, 2));
    ASSERT_TRUE(second.write("served"));
    EXPECT_EQ(second.read(6), "served");
    auto accepts = serverEvents().of(ServerEvent::Accept);
    // Only the holder and the second client count as accepts; the completion of the accept
    // abandoned by the second re-arm must not add a third.
    EXPECT_EQ(accepts.size(), 2u) << "the abandoned accept's completion was not taken as one";
    // The accept that was logged belongs to the slot's current socket.
    EXPECT_EQ(accepts.back().socket, socketOf());
    EXPECT_EQ(serverEvents().count(ServerEvent::Close), 0u);
}

// onAccept sends on slot 1 while another thread keeps sending on the same slot with a socket that
// is not its own.
TEST_F(ServerIo, OnAcceptMaySendWhileOtherThreadsSendThroughTheSameObject) {
    setScript(ServerScript{.onAccept = [this](const ServerEvent& e) { server.send(e.slot, e.socket, "welcome"); }});
    ASSERT_GT(startServer({.slots = 1, .workers = 2}), 0);
    std::atomic<bool> quit{false};
    // Takes the slot's lock again and again, on the slot being accepted.
    std::thread sender([&] {
        while (!quit.load()) server.send(1, 12345, "refused");
    });
    for (int i = 0; i < 30; ++i) {
        // Each client is destroyed at the end of its pass, so the single slot is free for the next
        // one.
        LoopbackClient client(port);
        EXPECT_EQ(client.read(7), "welcome") << i;
    }
    quit = true;
    sender.join();
}

}  // namespace
