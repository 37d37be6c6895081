// The server under many clients at once, bounded in time, on 127.0.0.1.
#include "net/server/iocp_server.h"
#include "net/server/server_table.h"

#include "tests/net/server_fixture.h"

#include <atomic>
#include <poll.h>
#include <thread>

namespace {

using namespace vd::net;
using vd::test::allocatedBytes;
using vd::test::LoopbackClient;
using vd::test::openDescriptors;
using vd::test::waitUntil;

constexpr int kSlots = 100;
constexpr int kWorkers = 3;
constexpr int kClientThreads = 8;

std::atomic<int> accepts{0};
std::atomic<int> closes{0};

void countAccept(int, platform::SocketId, int, int) { accepts.fetch_add(1); }
void countClose(int, platform::SocketId, int, int) { closes.fetch_add(1); }

// Connects, sends, reads the echo and goes: every eighth client with a reset.
bool cycle(int port, int n) {
    LoopbackClient client(port);
    const std::string message = "cycle " + std::to_string(n) + " ";
    if (!client.write(message) || client.read(message.size(), 20000) != message) return false;
    if (n % 8 == 0) client.reset();
    return true;
}

// Runs total cycles on several client threads; the number that failed.
int runCycles(int port, int total) {
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClientThreads; ++t)
        clients.emplace_back([&] {
            for (int n; (n = next.fetch_add(1)) < total;)
                if (!cycle(port, n)) failed.fetch_add(1);
        });
    for (auto& c : clients) c.join();
    return failed.load();
}

class ServerLoad : public vd::test::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        accepts = 0;
        closes = 0;
    }
    int startEchoServer() {
        port = vd::test::freeLoopbackPort();
        auto echo = [this](int slot, int, platform::SocketId socket, int, int, std::string_view bytes) {
            server.send(slot, socket, bytes);
        };
        return server.start(countAccept, countClose, echo, "127.0.0.1", port, kWorkers, kSlots, 0, 3600);
    }
    // Every connection accepted so far has been closed.
    bool settled(int total) {
        return waitUntil([&] { return accepts.load() == total && closes.load() == total; }, 60000);
    }
};

TEST_F(ServerLoad, TenThousandCyclesLeaveNoDescriptorOrMemoryBehind) {
    const int descriptorsBefore = openDescriptors();
    const int id = startEchoServer();
    ASSERT_GT(id, 0);
    // Every slot armed, no client: what the server holds at rest.
    const int descriptors = openDescriptors();
    platform::PrivateHeap& heap = *serverTable[id].serverHeap;
    const std::size_t blocks = heap.blocksInUse();
    // A slot is armed again just after its onClose, and a send's copy freed
    // when its completion is taken: both may trail the last close a little.
    auto atRest = [&] {
        return waitUntil([&] { return openDescriptors() == descriptors && heap.blocksInUse() == blocks; });
    };

    // A first round brings the module's tables to their working size.
    ASSERT_EQ(runCycles(port, 500), 0);
    ASSERT_TRUE(settled(500));
    ASSERT_TRUE(atRest());
    const std::size_t bytes = allocatedBytes();

    EXPECT_EQ(runCycles(port, 10000), 0);
    ASSERT_TRUE(settled(10500)) << accepts.load() << " accepted, " << closes.load() << " closed";
    EXPECT_TRUE(atRest()) << openDescriptors() << " descriptors open, " << descriptors << " at rest; "
                          << heap.blocksInUse() << " heap blocks, " << blocks << " at rest";
    const auto grown = static_cast<long long>(allocatedBytes()) - static_cast<long long>(bytes);
    EXPECT_LT(grown, 1 << 20) << "bytes still allocated after 10,000 cycles";

    ASSERT_TRUE(server.stop());
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

TEST_F(ServerLoad, TwoHundredClientsAgainstOneHundredSlotsAreAllServed) {
    ASSERT_GT(startEchoServer(), 0);
    constexpr int kClients = 200;
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    std::vector<std::string> got(kClients);
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(port));  // the system's backlog holds those waiting
        ASSERT_TRUE(clients.back()->write("client " + std::to_string(i) + ";"));
    }
    int served = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (served < kClients && std::chrono::steady_clock::now() < until) {
        std::vector<pollfd> waiting;
        std::vector<int> which;
        for (int i = 0; i < kClients; ++i)
            if (clients[i]->connected()) {
                waiting.push_back(pollfd{clients[i]->fd(), POLLIN, 0});
                which.push_back(i);
            }
        if (::poll(waiting.data(), waiting.size(), 100) <= 0) continue;
        for (std::size_t k = 0; k < waiting.size(); ++k) {
            if (!(waiting[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const int i = which[k];
            const std::string want = "client " + std::to_string(i) + ";";
            got[i] += clients[i]->read(want.size() - got[i].size(), 0);
            if (got[i].size() < want.size() && !(waiting[k].revents & (POLLHUP | POLLERR))) continue;
            EXPECT_EQ(got[i], want);
            clients[i]->close();  // gives a slot to the next one waiting
            ++served;
        }
    }
    EXPECT_EQ(served, kClients);
    EXPECT_TRUE(settled(kClients));
}

TEST_F(ServerLoad, StopUnderFullLoadEndsEveryThread) {
    const int descriptorsBefore = openDescriptors();
    ASSERT_GT(startEchoServer(), 0);
    std::atomic<bool> quit{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClientThreads; ++t)
        clients.emplace_back([&, t] {
            // Some connections stay open, so the stop finds slots connected as well as armed.
            std::vector<std::unique_ptr<LoopbackClient>> held;
            for (int n = 0; !quit.load(); ++n) {
                auto client = std::make_unique<LoopbackClient>(port);
                if (!client->connected()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                client->write("load");
                client->read(4, 2000);
                if (n % 16 == t && held.size() < 8) held.push_back(std::move(client));
            }
        });
    ASSERT_TRUE(waitUntil([] { return accepts.load() >= 500; }, 60000));
    EXPECT_TRUE(server.stop());
    EXPECT_EQ(vd::net::runningServerThreads(), 0) << "stop returned before its threads ended";
    quit = true;
    for (auto& c : clients) c.join();
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
}

}  // namespace
