// A few addresses crowding the devserver program's two ports while a bystander
// asks for something: it is still served. Loopback addresses 127.0.0.x stand
// for other machines.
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
#include <memory>
#include <string>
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

TEST(CrowdedPorts, ABystanderIsServedWhileAFewAddressesHoldBothPorts) {
    // A short head deadline, so the test need not wait out the default; every other bound as shipped.
    DevServerProcess server({.settings = {{"devserver.web_head_seconds", "2"}}});
    ASSERT_TRUE(server.running()) << server.error();

    // Four machines open 32 frame connections each and keep them.
    std::vector<std::unique_ptr<FrameClient>> holders;
    for (const char* from : {"127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"})
        for (int i = 0; i < 32; ++i) {
            holders.push_back(std::make_unique<FrameClient>(server.tcpPort(), from));
            ASSERT_TRUE(holders.back()->connected());
        }
    // Two machines open 64 web connections each and send one byte of a head every second,
    // well within the idle bound of each wait.
    Dribblers dribblers(server.webPort(), {"127.0.0.2", "127.0.0.3"}, 64, std::chrono::milliseconds(1000));
    ASSERT_TRUE(waitFor([&] { return dribblers.rounds() >= 2; }, std::chrono::seconds(30)));

    FrameClient player(server.tcpPort());
    ASSERT_TRUE(player.connected());
    EXPECT_TRUE(player.sync()) << "the frame port answers a bystander";

    httplib::Client http(server.host(), server.webPort());
    http.set_connection_timeout(5);
    http.set_read_timeout(30);  // only a bound on a failure
    const auto asked = std::chrono::steady_clock::now();
    auto r = http.Get("/time/");
    ASSERT_TRUE(r) << "the web port never answered the bystander; connections opened by the crowd: "
                   << dribblers.opened();
    EXPECT_EQ(r->status, 200);
    std::cerr << "the clock page came after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count()
              << " ms\n";
}

}  // namespace
}  // namespace vd::test
