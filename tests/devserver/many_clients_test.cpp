// Many clients at once, coming and going while notices go out: every request
// is answered on its own connection, in order.
#include "common/settings.h"
#include "tests/devserver/devserver_env.h"

#include <atomic>
#include <thread>

namespace vd::test {
namespace {

// Clients from one address here stand for players on many machines.
class ManyClients : public DevServerTest {
protected:
    static void SetUpTestSuite() {
        settings::set("devserver.max_frame_connections_per_peer", "100");
        DevServerTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        DevServerTest::TearDownTestSuite();
        settings::resetToDefaults();
    }
};

using OneAddress = DevServerTest;

TEST_F(ManyClients, ConcurrentRequestsChurnAndBroadcasts) {
    constexpr int kClients = 16;
    constexpr int kRounds = 25;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread pusher([&] {
        while (!done.load()) {
            env().server->pushNotice("通知", "内容");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                // A fresh connection each round; every fifth round half the clients leave without reading.
                FrameClient c(env().tcpPort);
                const std::string list = std::to_string(1 + (i + round) % 5);
                c.sendFields({"下一页", list, "1"});
                c.sendFields({"某专辑", std::to_string(1 + round % 8)});
                if (round % 5 == 4 && i % 2) continue;
                auto reply = [&c] {  // notices may come between the replies
                    std::optional<Reply> r;
                    do r = c.next();
                    while (r && r->kind == net::FrameKind::Text);
                    return r;
                };
                std::optional<Reply> page = reply();
                std::optional<Reply> album = reply();
                const bool ok = page && page->kind == net::FrameKind::FieldArray &&
                                splitText(page->fields.at(0), "|").at(1) == list && album &&
                                album->fields.at(0) == "某专辑";
                if (!ok) ++failures;
            }
        });
    for (std::thread& t : clients) t.join();
    done = true;
    pusher.join();
    EXPECT_EQ(failures.load(), 0);
    auto after = connect();
    EXPECT_TRUE(after->sync());
}

TEST_F(OneAddress, HoldsOnlySoManyConnections) {
    const long long most = settings::integer("devserver.max_frame_connections_per_peer");
    // Another machine that only ever sends heartbeats.
    std::vector<std::unique_ptr<FrameClient>> crowd;
    for (long long i = 0; i < most + 8; ++i) {
        crowd.push_back(std::make_unique<FrameClient>(env().tcpPort, "127.0.0.2"));
        ASSERT_TRUE(crowd.back()->connected());
        crowd.back()->sendText("心跳");
    }
    long long answered = 0;
    for (auto& c : crowd)
        if (c->sync()) ++answered;
    EXPECT_EQ(answered, most);
    // Everyone else is still served.
    auto other = connect();
    EXPECT_TRUE(other->sync());
    // A place the address gave up is free for it again.
    crowd.clear();
    EXPECT_TRUE(waitUntil([&] { return FrameClient(env().tcpPort, "127.0.0.2").sync(); }));
}

}  // namespace
}  // namespace vd::test
