/*
 * Drives the platform completion-port layer over loopback. Each socket is created, associated with
 * a port under a key, connected to a LoopbackPeer, and given sends and receives that each carry an
 * Overlapped record; their completions are then taken from the port with waitForCompletion. The
 * tests check posting order, the single outstanding receive, the error codes that resets, local
 * closes and port closes produce, that ids are not reused, and that PrivateHeap refuses
 * allocations past its limit. waitUntilBlocked reads the port's internal state through portTable,
 * so a test can close something only once its waiters are inside the wait.
 */
#include "net/platform/completion_port.h"
#include "net/platform/io_errors.h"
#include "net/platform/port_internals.h"
#include "net/platform/private_heap.h"
#include "net/platform/sockets.h"

#include "tests/net/loopback_peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

namespace io = vd::net::platform;
namespace io_error = vd::net::platform::io_error;
using vd::test::LoopbackPeer;

// Waits until `count` threads are blocked in the port's wait.
void waitUntilBlocked(io::PortId port, int count) {
    // An unknown port fails the assertion, which returns from this helper. Otherwise it polls
    // blockedWaiters under the state's own lock with no timeout, so a count that never matches
    // exactly hangs the test.
    auto state = io::detail::portTable().find(port);
    ASSERT_TRUE(state);
    for (;;) {
        {
            std::lock_guard guard(state->lock);
            if (state->blockedWaiters == count) return;
        }
        std::this_thread::yield();
    }
}

// A connected socket on its own port, the far end accepted by a plain-socket peer.
struct Connected {
    // Declared first, so the peer is listening before the constructor body connects to its port,
    // and it is destroyed only after the destructor has closed the socket and the port.
    LoopbackPeer peer;
    io::SocketId socket = 0;
    io::PortId port = 0;

    Connected() {
        socket = io::createTcpSocket();
        port = io::createCompletionPort();
        // Every completion for this socket carries key 77, as the send test checks.
        EXPECT_EQ(io::associateSocket(port, socket, 77), 0);
        EXPECT_EQ(io::connectSocket(socket, *io::parseIpv4("127.0.0.1"), peer.port(), 5000), 0);
        // EXPECT rather than ASSERT: a failed setup still builds the object, and the test's own
        // checks then fail.
        EXPECT_TRUE(peer.accept());
    }
    ~Connected() {
        io::closeSocket(socket);
        io::closeCompletionPort(port);
    }
};

// 48 sends of 1 MiB, 50,331,648 bytes in all. Completions are collected on a second thread because
// outstanding sends finish only as the peer reads, and the main thread is the reader.
TEST(CompletionPort, SendsGoOutWholeInOrderAndEachCompletesOnce) {
    Connected c;
    // Far more than the socket buffers hold, so most of these sends stay outstanding.
    constexpr int kSends = 48;
    constexpr std::uint32_t kSize = 1024 * 1024;
    std::vector<std::string> data(kSends);
    std::vector<io::Overlapped> ops(kSends);
    int pending = 0;
    for (int i = 0; i < kSends; ++i) {
        // Send i is filled with one letter, so sends 0 and 26 look alike; order is checked by
        // comparing each 1 MiB slice at offset i * kSize.
        data[i].assign(kSize, static_cast<char>('A' + i % 26));
        int r = io::postSend(c.socket, &ops[i], data[i].data(), kSize);
        ASSERT_TRUE(r == 0 || r == io_error::kIoPending) << r;
        pending += r == io_error::kIoPending;
    }
    EXPECT_GT(pending, 0) << "the test meant to have sends outstanding";

    auto completions = std::async(std::launch::async, [&] {
        std::vector<io::Completion> got;
        for (int i = 0; i < kSends; ++i) got.push_back(io::waitForCompletion(c.port));
        return got;
    });
    std::string received = c.peer.read(static_cast<std::size_t>(kSends) * kSize);
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kSends) * kSize);
    for (int i = 0; i < kSends; ++i)
        ASSERT_EQ(received.compare(static_cast<std::size_t>(i) * kSize, kSize, data[i]), 0) << "send " << i;

    std::vector<io::Completion> got = completions.get();
    for (int i = 0; i < kSends; ++i) {
        EXPECT_TRUE(got[i].ok);
        EXPECT_EQ(got[i].bytes, kSize);
        EXPECT_EQ(got[i].key, 77u);
        // Completion i must belong to ops[i], so the port hands out completions in the order the
        // sends were posted.
        EXPECT_EQ(got[i].overlapped, &ops[i]) << "completions come in posting order";
    }
}

TEST(CompletionPort, ReceiveCompletesWithDataThenZeroWhenThePeerCloses) {
    Connected c;
    char buffer[64];
    io::Overlapped op;
    // Nothing has arrived yet, so the receive stays pending, and a second receive on the same
    // socket is refused while it is outstanding.
    ASSERT_EQ(io::postReceive(c.socket, &op, buffer, sizeof buffer), io_error::kIoPending);
    io::Overlapped second;
    EXPECT_EQ(io::postReceive(c.socket, &second, buffer, sizeof buffer), io_error::kInvalidParameter)
        << "only one receive may be outstanding";

    c.peer.write("hello");
    io::Completion got = io::waitForCompletion(c.port);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.overlapped, &op);
    EXPECT_EQ(std::string(buffer, got.bytes), "hello");

    c.peer.closeClient();
    // The same Overlapped is reused once its completion has been taken. Whether the post returns 0
    // or pending, a completion with ok set and zero bytes follows, and that zero marks the peer's
    // orderly end.
    int posted = io::postReceive(c.socket, &op, buffer, sizeof buffer);
    EXPECT_TRUE(posted == 0 || posted == io_error::kIoPending);  // at once, or through epoll
    got = io::waitForCompletion(c.port);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.bytes, 0u);
    EXPECT_EQ(got.overlapped, &op);
}

// A reset fails the pending receive with kNetnameDeleted, an error that treatedAsConnectionLost
// accepts.
TEST(CompletionPort, AResetIsReportedAs64) {
    Connected c;
    char buffer[64];
    io::Overlapped op;
    ASSERT_EQ(io::postReceive(c.socket, &op, buffer, sizeof buffer), io_error::kIoPending);
    c.peer.resetClient();
    io::Completion got = io::waitForCompletion(c.port);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error, io_error::kNetnameDeleted);
    EXPECT_EQ(got.overlapped, &op);
    EXPECT_TRUE(io_error::treatedAsConnectionLost(got.error));
}

TEST(CompletionPort, LocalCloseAbortsOutstandingOperationsWith995) {
    Connected c;
    // 32 MiB cannot all go out before the close, so the send is still outstanding when the socket
    // is closed.
    std::string big(32 * 1024 * 1024, 'x');
    io::Overlapped send;
    ASSERT_EQ(io::postSend(c.socket, &send, big.data(), static_cast<std::uint32_t>(big.size())), io_error::kIoPending);
    char buffer[64];
    io::Overlapped receive;
    ASSERT_EQ(io::postReceive(c.socket, &receive, buffer, sizeof buffer), io_error::kIoPending);

    // A waiter already blocked must be woken by the close.
    auto first = std::async(std::launch::async, [&] { return io::waitForCompletion(c.port); });
    // The waiter must be inside the wait before the close, so the test shows that the close wakes
    // a waiter that is already blocked.
    waitUntilBlocked(c.port, 1);
    ASSERT_EQ(io::closeSocket(c.socket), 0);
    io::Completion a = first.get();
    io::Completion b = io::waitForCompletion(c.port);
    // The woken waiter gets the send and the next wait gets the receive, both aborted with
    // kOperationAborted in the order they were posted.
    EXPECT_EQ(a.overlapped, &send);
    EXPECT_EQ(b.overlapped, &receive);
    for (const io::Completion& got : {a, b}) {
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.error, io_error::kOperationAborted);
    }
    // After the close the id is gone, so both a new send and a second close report kInvalidHandle.
    EXPECT_EQ(io::postSend(c.socket, &send, big.data(), 1), io_error::kInvalidHandle);
    EXPECT_EQ(io::closeSocket(c.socket), io_error::kInvalidHandle);
}

TEST(CompletionPort, ClosingThePortWakesEveryWaiterWithoutAnOperation) {
    io::PortId port = io::createCompletionPort();
    ASSERT_NE(port, 0u);
    std::vector<std::future<io::Completion>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(std::async(std::launch::async, [port] { return io::waitForCompletion(port); }));
    // Closed only once all three are inside the wait: a waiter that came later would find no port.
    waitUntilBlocked(port, 3);
    // Closing the port releases all three waiters with kAbandonedWait and no Overlapped; a wait on
    // the closed id then fails with kInvalidHandle.
    ASSERT_EQ(io::closeCompletionPort(port), 0);
    for (auto& w : waiters) {
        io::Completion got = w.get();
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.overlapped, nullptr);
        EXPECT_EQ(got.error, io_error::kAbandonedWait);
    }
    io::Completion late = io::waitForCompletion(port);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.error, io_error::kInvalidHandle);
}

TEST(CompletionPort, IdsAreNeverReusedAndStaleOrZeroIdsFindNothing) {
    io::SocketId a = io::createTcpSocket();
    ASSERT_NE(a, 0u);
    ASSERT_EQ(io::closeSocket(a), 0);
    io::SocketId b = io::createTcpSocket();
    // The next socket gets a larger id, so the closed id a stays unknown and kInvalidHandle comes
    // back for it, as it does for id 0.
    EXPECT_GT(b, a);
    io::Overlapped op;
    char byte = 0;
    EXPECT_EQ(io::postSend(a, &op, &byte, 1), io_error::kInvalidHandle);
    EXPECT_EQ(io::postReceive(0, &op, &byte, 1), io_error::kInvalidHandle);
    EXPECT_EQ(io::closeSocket(0), io_error::kInvalidHandle);
    // b is valid but has no port, so it fails with kInvalidParameter rather than kInvalidHandle;
    // the handle is checked first.
    EXPECT_EQ(io::postSend(b, &op, &byte, 1), io_error::kInvalidParameter) << "not associated with a port";
    EXPECT_EQ(io::closeSocket(b), 0);
    EXPECT_EQ(io::closeCompletionPort(0), io_error::kInvalidHandle);
}

TEST(PrivateHeap, RefusesInsteadOfThrowingAndFreesWhatIsLeft) {
    io::PrivateHeap heap;
    // Passing true zeroes the block, so byte 99 is 0. After setLimit(150) with 100 bytes in use,
    // 51 more would make 151 and is refused, while 50 reaches exactly 150 and succeeds.
    void* a = heap.allocate(100, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(a)[99], 0);
    heap.setLimit(150);
    EXPECT_EQ(heap.allocate(51, false), nullptr);
    void* b = heap.allocate(50, false);
    EXPECT_NE(b, nullptr);
    // A size of SIZE_MAX returns null instead of throwing. The refused requests add no blocks, so
    // only a and b count.
    EXPECT_EQ(heap.allocate(static_cast<std::size_t>(-1), false), nullptr);
    EXPECT_EQ(heap.blocksInUse(), 2u);
    heap.release(a);
    // Releasing null changes nothing; after a is released, only b's 50 bytes remain.
    heap.release(nullptr);
    EXPECT_EQ(heap.bytesInUse(), 50u);
    // b is left for the heap's destructor.
}

}  // namespace
