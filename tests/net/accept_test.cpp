/*
 * Exercises accepts through a completion port on loopback. A listener is bound to a free port and
 * associated with its own port, and each accept is posted with a socket made beforehand and an
 * address block. waitForCompletion then reports each finished or aborted accept with its
 * overlapped record, its tag and the key given at association. Listening and Accept close their
 * sockets and port when they go out of scope. The tests cover pending and immediate accepts,
 * parameter checks, aborts, which accept takes a client, linger and several threads draining one
 * port.
 */
#include "net/platform/completion_port.h"
#include "net/platform/io_errors.h"
#include "net/platform/listener.h"
#include "net/platform/sockets.h"

#include "tests/net/loopback_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

namespace io = vd::net::platform;
namespace io_error = vd::net::platform::io_error;
using vd::test::freeLoopbackPort;
using vd::test::LoopbackClient;

// Each half of an address block holds one address and its extra bytes; the first test shows
// postAccept refusing a half of only 16 bytes.
constexpr std::uint32_t kArea = io::kAcceptAddressArea;

// A listening socket on 127.0.0.1, associated with its own port under key 9.
struct Listening {
    io::SocketId listener = 0;
    io::PortId port = 0;
    int tcpPort = 0;

    Listening() {
        tcpPort = freeLoopbackPort();
        listener = io::createTcpSocket();
        port = io::createCompletionPort();
        EXPECT_EQ(io::bindSocket(listener, *io::parseIpv4("127.0.0.1"), tcpPort), 0);
        EXPECT_EQ(io::listenOn(listener, 64), 0);
        EXPECT_EQ(io::associateSocket(port, listener, 9), 0);
    }
    ~Listening() {
        io::closeSocket(listener);
        io::closeCompletionPort(port);
    }
};

// One accept and what it needs.
struct Accept {
    io::SocketId socket = io::createTcpSocket();
    io::Overlapped op;
    // Room for two areas of kArea each, zeroed so that before any completion the remote address
    // reads as 0.0.0.0.
    char addresses[2 * kArea] = {};

    explicit Accept(std::uint64_t tag) { op.tag = tag; }
    // Closes whatever socket it holds at the end; the abort test closes its first socket itself
    // and then assigns a new one, so each socket is closed once.
    ~Accept() { io::closeSocket(socket); }
    int post(io::SocketId listener) { return io::postAccept(listener, socket, &op, addresses, kArea, kArea); }
};

TEST(Accept, FillsTheSocketMadeBeforehandAndTheAddressBlock) {
    Listening l;
    Accept a(77);
    EXPECT_EQ(io::postAccept(l.listener, a.socket, &a.op, a.addresses, kArea, 16), io_error::kInvalidParameter)
        << "an address area smaller than an address and 16 bytes";
    ASSERT_EQ(a.post(l.listener), io_error::kIoPending);
    Accept second(78);
    // Reuses a.socket, which already has an accept waiting, so the call is refused even though
    // both areas are large enough.
    EXPECT_EQ(io::postAccept(l.listener, a.socket, &second.op, second.addresses, kArea, kArea),
              io_error::kInvalidParameter)
        << "one accept per socket";
    EXPECT_EQ(io::readAcceptAddresses(a.addresses, kArea, kArea).remote.address, "0.0.0.0");

    LoopbackClient client(l.tcpPort);
    ASSERT_TRUE(client.connected());
    io::Completion done = io::waitForCompletion(l.port);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.overlapped, &a.op);
    EXPECT_EQ(done.tag, 77u);
    EXPECT_EQ(done.key, 9u);
    // An accept carries no data here, so the completion counts zero bytes, and the key is the
    // listener's 9 rather than a connection's.
    EXPECT_EQ(done.bytes, 0u);
    io::AcceptAddresses got = io::readAcceptAddresses(a.addresses, kArea, kArea);
    EXPECT_EQ(got.local.address, "127.0.0.1");
    EXPECT_EQ(got.local.port, l.tcpPort);
    EXPECT_EQ(got.remote.address, "127.0.0.1");
    EXPECT_EQ(got.remote.port, client.localPort());

    // The same id now names the client's connection.
    ASSERT_EQ(io::associateSocket(l.port, a.socket, 3), 0);
    io::Overlapped send;
    int r = io::postSend(a.socket, &send, "hi", 2);
    // A send may finish at once or be left pending; either way the client reads the two bytes.
    EXPECT_TRUE(r == 0 || r == io_error::kIoPending);
    EXPECT_EQ(client.read(2), "hi");
}

TEST(Accept, AClientAlreadyWaitingIsTakenWhenTheAcceptIsPosted) {
    Listening l;
    LoopbackClient client(l.tcpPort);
    ASSERT_TRUE(client.connected());
    Accept a(5);
    // The client is in the system's backlog before the post: taken at once.
    ASSERT_EQ(a.post(l.listener), io_error::kSuccess);
    io::Completion done = io::waitForCompletion(l.port);
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.overlapped, &a.op);
}

TEST(Accept, ClosingTheWaitingSocketOrTheListenerAbortsTheAccept) {
    Listening l;
    Accept first(1);
    Accept second(2);
    ASSERT_EQ(first.post(l.listener), io_error::kIoPending);
    ASSERT_EQ(second.post(l.listener), io_error::kIoPending);
    ASSERT_EQ(io::closeSocket(first.socket), 0);
    io::Completion aborted = io::waitForCompletion(l.port);
    EXPECT_FALSE(aborted.ok);
    EXPECT_EQ(aborted.error, io_error::kOperationAborted);
    EXPECT_EQ(aborted.overlapped, &first.op);
    EXPECT_EQ(aborted.tag, 1u);

    // The record may be posted again at once; the abort above keeps its own tag.
    first.socket = io::createTcpSocket();
    first.op.tag = 3;
    ASSERT_EQ(first.post(l.listener), io_error::kIoPending);
    LoopbackClient client(l.tcpPort);
    io::Completion taken = io::waitForCompletion(l.port);
    EXPECT_TRUE(taken.ok);
    EXPECT_EQ(taken.overlapped, &second.op) << "the oldest accept still waiting takes the client";

    // Closing the listener aborts the one accept still waiting, which reports the tag 3 set before
    // it was posted again.
    ASSERT_EQ(io::closeSocket(l.listener), 0);
    io::Completion ended = io::waitForCompletion(l.port);
    EXPECT_EQ(ended.error, io_error::kOperationAborted);
    EXPECT_EQ(ended.overlapped, &first.op);
    EXPECT_EQ(ended.tag, 3u);
}

TEST(Accept, TheAcceptedConnectionDoesNotLingerLikeTheListener) {
    Listening l;
    ASSERT_EQ(io::setLinger(l.listener, true, 5), 0);
    Accept a(1);
    LoopbackClient client(l.tcpPort);  // never reads
    ASSERT_EQ(a.post(l.listener), io_error::kSuccess);
    ASSERT_TRUE(io::waitForCompletion(l.port).ok);
    ASSERT_EQ(io::associateSocket(l.port, a.socket, 0), 0);
    // The client never reads, and the assertion below requires the send to stay pending, so unsent
    // data is still there when the socket is closed.
    std::string big(16 * 1024 * 1024, 'x');
    io::Overlapped send;
    ASSERT_EQ(io::postSend(a.socket, &send, big.data(), static_cast<std::uint32_t>(big.size())), io_error::kIoPending);

    // With the listener's linger a close with unsent data would wait 5 s.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(io::closeSocket(a.socket), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // The close also aborts the pending send, which arrives on the port as its own completion.
    EXPECT_EQ(io::waitForCompletion(l.port).error, io_error::kOperationAborted);
}

TEST(Accept, SeveralWaitersOnOnePortEachTakeDifferentCompletions) {
    Listening l;
    constexpr int kClients = 40;
    std::vector<std::unique_ptr<Accept>> accepts;
    for (int i = 0; i < kClients; ++i) {
        accepts.push_back(std::make_unique<Accept>(100 + i));
        ASSERT_EQ(accepts.back()->post(l.listener), io_error::kIoPending);
    }
    std::mutex lock;
    std::multiset<std::uint64_t> tags;
    std::vector<std::thread> waiters;
    for (int w = 0; w < 4; ++w)
        waiters.emplace_back([&] {
            for (;;) {
                io::Completion done = io::waitForCompletion(l.port);
                if (!done.overlapped) return;  // the port was closed
                std::lock_guard guard(lock);
                tags.insert(done.tag);
            }
        });
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<LoopbackClient>(l.tcpPort));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        {
            std::lock_guard guard(lock);
            // Stops once all 40 tags have arrived or after 10 seconds; the checks below then show
            // which tags are missing.
            if (tags.size() >= kClients || std::chrono::steady_clock::now() > until) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Closing the port wakes each waiter with a completion that has no overlapped record, so every
    // thread returns and can be joined.
    ASSERT_EQ(io::closeCompletionPort(l.port), 0);
    for (auto& t : waiters) t.join();
    EXPECT_EQ(tags.size(), static_cast<std::size_t>(kClients));
    // A multiset keeps duplicates, so each tag counted exactly once shows that no completion went
    // to two waiters.
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(tags.count(100 + i), 1u) << i;
}

}  // namespace
