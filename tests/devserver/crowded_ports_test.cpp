// A few addresses crowding the devserver program's two ports while a bystander
// asks for something: it is still served, at once. Loopback addresses 127.0.0.x
// stand for other machines.
#include "devserver/web/worker_shares.h"
#include "tests/devserver/frame_client.h"
#include "tests/support/devserver_fixture.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vd::test {
namespace {

// A socket from the loopback address `from` whose connect to 127.0.0.1:port is
// under way; -1 when it could not even start. Never waits, so a crowd of them
// keeps its pace while the server's backlog is full.
int startConnect(const std::string& from, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &at.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end closed or reset the socket (or its connect failed); never waits.
bool endedBy(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    char buffer[4096];
    const ssize_t r = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Connections that each send one more byte of a request head every so often and
// never finish it; one the server closes is opened again at the next round.
class Dribblers {
public:
    Dribblers(int port, const std::vector<std::string>& addresses, int perAddress, std::chrono::milliseconds every)
        : port_(port), every_(every) {
        // Interleaved, as the server sees them arrive.
        for (int i = 0; i < perAddress; ++i)
            for (const std::string& a : addresses) ends_.push_back({a, -1, 0});
        thread_ = std::thread([this] { run(); });
    }
    ~Dribblers() {
        stop_ = true;
        thread_.join();
        for (End& e : ends_)
            if (e.fd >= 0) ::close(e.fd);
    }

    int rounds() const { return rounds_; }
    int opened() const { return opened_; }

private:
    struct End {
        std::string from;
        int fd;
        std::size_t sent;
    };
    static constexpr std::string_view kHead = "GET /time/ HTTP/1.1\r\nHost: x\r\nX-Slow: ";

    void run() {
        while (!stop_) {
            for (End& e : ends_) {
                if (e.fd >= 0 && endedBy(e.fd)) {
                    ::close(e.fd);
                    e.fd = -1;
                }
                if (e.fd < 0) {
                    e.fd = startConnect(e.from, port_);
                    e.sent = 0;
                    if (e.fd >= 0) ++opened_;
                    continue;
                }
                const char byte = e.sent < kHead.size() ? kHead[e.sent] : 'a';
                if (::send(e.fd, &byte, 1, MSG_NOSIGNAL) == 1) {
                    ++e.sent;
                } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN) {
                    ::close(e.fd);  // opened again at the next round
                    e.fd = -1;
                }
            }
            ++rounds_;
            for (auto until = std::chrono::steady_clock::now() + every_;
                 !stop_ && std::chrono::steady_clock::now() < until;)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    const int port_;
    const std::chrono::milliseconds every_;
    std::vector<End> ends_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::atomic<int> opened_{0};
    std::thread thread_;
};

bool waitFor(const std::function<bool()>& done, std::chrono::seconds bound) {
    for (auto until = std::chrono::steady_clock::now() + bound; !done();) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the server's log has a line that holds every one of the texts.
bool logHasLine(const DevServerProcess& server, std::initializer_list<std::string_view> texts) {
    const std::string log = server.log();
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = std::min(log.find('\n', at), log.size());
        const std::string_view line(log.data() + at, end - at);
        bool all = true;
        for (std::string_view t : texts) all = all && line.find(t) != std::string_view::npos;
        if (all) return true;
        at = end + 1;
    }
    return false;
}

TEST(CrowdedPorts, AWebBystanderIsServedAtOnceWhileTwoAddressesDribbleAndReconnect) {
    // A head deadline far beyond the bound on the bystander's wait below, so a
    // bystander that waited for a dribbler's worker to come free is seen.
    DevServerProcess server({.settings = {{"devserver.web_head_seconds", "60"}}});
    ASSERT_TRUE(server.running()) << server.error();

    // Two machines open 64 web connections each, send one byte of a head every
    // second (well within the idle bound of each wait), and open again every one closed.
    Dribblers dribblers(server.webPort(), {"127.0.0.2", "127.0.0.3"}, 64, std::chrono::milliseconds(1000));
    // The crowd holds every worker it can once further connections of both are refused.
    ASSERT_TRUE(waitFor(
        [&] {
            return logHasLine(server, {"web connection from 127.0.0.2 refused"}) &&
                   logHasLine(server, {"web connection from 127.0.0.3 refused"});
        },
        std::chrono::seconds(30)))
        << "no refusal for both addresses in the log; connections opened by the crowd: " << dribblers.opened();
    const int rounds = dribblers.rounds();

    httplib::Client http(server.host(), server.webPort());
    http.set_connection_timeout(5);
    http.set_read_timeout(30);  // only a bound on a failure
    for (int i = 0; i < 3; ++i) {
        const auto asked = std::chrono::steady_clock::now();
        auto r = http.Get("/time/");
        const auto waited = std::chrono::steady_clock::now() - asked;
        ASSERT_TRUE(r) << "the web port never answered the bystander, request " << i + 1;
        EXPECT_EQ(r->status, 200);
        // Within a second on a quiet machine; the bound is generous for a loaded one,
        // and far below the head deadline a dribbler's worker would wait for.
        EXPECT_LT(waited, std::chrono::seconds(10)) << "request " << i + 1;
        std::cerr << "the clock page came after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms\n";
    }
    // The crowd went on meanwhile, and its reconnects were refused at once.
    EXPECT_GE(dribblers.rounds(), rounds);
}

TEST(CrowdedPorts, SilentFrameConnectionsThatNeverLoggedInGiveWayToABystander) {
    DevServerProcess server;
    ASSERT_TRUE(server.running()) << server.error();

    // A player that logged in before the crowd came, and is silent from then on.
    FrameClient member(server.tcpPort(), "127.0.0.30");
    ASSERT_TRUE(member.connected());
    member.sendFields({"登录", "demo2014", "demo123456"});
    std::optional<Reply> login = member.nextWord("登录");
    ASSERT_TRUE(login && login->parts().size() > 1 && login->parts()[1] == "成功");

    // Sixteen machines open eight frame connections each, as many as one may
    // hold, and never send a byte: more than the port has slots.
    std::vector<std::unique_ptr<FrameClient>> crowd;
    for (int machine = 0; machine < 16; ++machine)
        for (int i = 0; i < 8; ++i) {
            const std::string from = "127.0.0." + std::to_string(40 + machine);
            crowd.push_back(std::make_unique<FrameClient>(server.tcpPort(), from.c_str()));
            ASSERT_TRUE(crowd.back()->connected());
        }

    FrameClient bystander(server.tcpPort());
    ASSERT_TRUE(bystander.connected());
    const auto asked = std::chrono::steady_clock::now();
    bystander.sendFields({"搜索", "慢摇夜色1"});
    std::optional<Reply> found = bystander.nextWord("搜索", 30000);
    std::cerr << "the search was answered after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count()
              << " ms\n";
    ASSERT_TRUE(found) << "the bystander's search was never answered";
    EXPECT_GT(found->fields.size(), 1u);

    // Those that gave way never logged in: the member is still served.
    EXPECT_TRUE(member.sync());
    EXPECT_TRUE(logHasLine(server, {"closed: it never logged in"}));
    EXPECT_FALSE(logHasLine(server, {"127.0.0.30 closed"}));
}

TEST(WorkerShares, TheLastWorkersAreForAddressesThatHoldNextToNone) {
    devserver::WorkerShares shares(4, 3, 2);  // 7 workers
    // One address alone takes its share, and no more.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(shares.enter("a")) << i;
    EXPECT_FALSE(shares.enter("a"));
    // The spare ones go to addresses that hold fewer than two.
    EXPECT_TRUE(shares.enter("b"));
    EXPECT_TRUE(shares.enter("b"));
    EXPECT_FALSE(shares.enter("b"));
    EXPECT_TRUE(shares.enter("c"));
    // Every worker is held: even a newcomer is refused, until one comes free.
    EXPECT_FALSE(shares.enter("d"));
    shares.leave("a");
    EXPECT_TRUE(shares.enter("d"));

    // Two addresses crowding together share the workers short of the spare ones.
    devserver::WorkerShares crowded(4, 3, 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(crowded.enter("x"));
        ASSERT_TRUE(crowded.enter("y"));
    }
    EXPECT_FALSE(crowded.enter("x"));
    EXPECT_FALSE(crowded.enter("y"));
    for (const char* newcomer : {"n1", "n2", "n3"}) EXPECT_TRUE(crowded.enter(newcomer)) << newcomer;
}

}  // namespace
}  // namespace vd::test
