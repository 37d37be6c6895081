// IocpServer against a plain epoll echo loop (one thread, accept and echo),
// measured in the same run with the same clients on 127.0.0.1.
//
// Connections: each client thread connects, sends 16 bytes, reads the echo and
// resets the connection (no TIME_WAIT, so the run never runs out of ports).
// Round trips: persistent connections, one client thread each, ping-pong of 64
// bytes. Each benchmark alternates batches between the two servers and reports
// both rates and their ratio (above 1: IocpServer is faster).
#include "net/server/iocp_server.h"
#include "net/server/server_table.h"
#include "tests/net/loopback_client.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vd::test::LoopbackClient;

// Client threads used by the connect-and-reset cycles.
constexpr int kClientThreads = 8;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// --- the baseline: one thread, level-triggered epoll -------------------------

class EpollEchoLoop {
public:
    EpollEchoLoop() {
        port_ = vd::test::freeLoopbackPort();
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // SO_REUSEADDR lets the bind succeed even if the port was recently used and has
        // connections lingering.
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<std::uint16_t>(port_));
        // Either call failing aborts the run, since the baseline could not be measured; the 4096
        // backlog absorbs bursts of connects.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(listener_, 4096) != 0)
            std::abort();
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        // Writing to this eventfd wakes epoll_wait with quit_ ready, which is how the destructor
        // stops run.
        quit_ = ::eventfd(0, EFD_CLOEXEC);
        watch(listener_);
        watch(quit_);
        thread_ = std::thread([this] { run(); });
    }
    ~EpollEchoLoop() {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t w = ::write(quit_, &one, sizeof one);
        thread_.join();
        ::close(listener_);
        ::close(epoll_);
        ::close(quit_);
    }
    int port() const { return port_; }

private:
    // Level-triggered (no EPOLLET): a socket with unread data is reported again on the next wait,
    // so one recv per event is enough.
    void watch(int fd) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    }
    // One thread does everything: it accepts, reads up to 40960 bytes per ready socket and writes
    // them straight back.
    void run() {
        epoll_event events[64];
        char buffer[40960];
        for (;;) {
            int n = ::epoll_wait(epoll_, events, 64, -1);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == quit_) return;
                if (fd == listener_) {
                    // The listener is non-blocking, so this drains every pending connection until
                    // accept4 fails; accepted sockets are non-blocking as well.
                    for (int c; (c = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
                        watch(c);
                    continue;
                }
                ssize_t r = ::recv(fd, buffer, sizeof buffer, 0);
                if (r > 0) {
                    vd::test::writeAll(fd, std::string_view(buffer, static_cast<std::size_t>(r)));
                } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                    ::close(fd);  // leaves the epoll set with it
                }
            }
        }
    }

    int port_ = 0;
    int listener_ = -1;
    int epoll_ = -1;
    int quit_ = -1;
    std::thread thread_;
};

// --- the server under test ------------------------------------------------------

void onAccept(int, vd::net::platform::SocketId, int, int) {}
void onClose(int, vd::net::platform::SocketId, int, int) {}

class EchoServer {
public:
    EchoServer() {
        vd::net::initNetworkingModule();
        port_ = vd::test::freeLoopbackPort();
        // The echo callback sends each received chunk back on the same slot and socket.
        auto echo = [this](int slot, int, vd::net::platform::SocketId socket, int, int, std::string_view bytes) {
            server_.send(slot, socket, bytes);
        };
        // A start result of 0 is treated as failure and aborts.
        if (server_.start(onAccept, onClose, echo, "127.0.0.1", port_, 3, 100, 0, 3600) == 0) std::abort();
    }
    ~EchoServer() { server_.stop(); }
    int port() const { return port_; }

private:
    vd::net::IocpServer server_;
    int port_ = 0;
};

// --- clients --------------------------------------------------------------------

// Runs total connect-send-echo-reset cycles on kClientThreads threads; seconds taken.
double timeCycles(int port, int total, std::atomic<int>& failed) {
    // Cycle tickets: fetch_add hands each value from 0 to total - 1 to exactly one thread, so
    // exactly total cycles run however the threads' speeds differ.
    std::atomic<int> next{0};
    auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int t = 0; t < kClientThreads; ++t)
        clients.emplace_back([&] {
            const std::string message(16, 'c');
            while (next.fetch_add(1) < total) {
                LoopbackClient client(port);
                // An empty or wrong echo is counted in failed rather than stopping the loop; the
                // benchmark checks failed afterwards.
                if (!client.write(message) || client.read(message.size(), 10000) != message) failed.fetch_add(1);
                // Resetting instead of closing normally leaves no TIME_WAIT, as the header
                // explains.
                client.reset();
            }
        });
    for (auto& c : clients) c.join();
    return secondsSince(start);
}

// Runs rounds ping-pongs on each of the connections, one thread each; seconds taken.
double timeRoundTrips(std::vector<std::unique_ptr<LoopbackClient>>& connections, int rounds, std::atomic<int>& failed) {
    auto start = Clock::now();
    std::vector<std::thread> clients;
    for (auto& connection : connections)
        clients.emplace_back([&, c = connection.get()] {
            const std::string message(64, 'r');
            for (int i = 0; i < rounds; ++i)
                if (!c->write(message) || c->read(message.size(), 10000) != message) failed.fetch_add(1);
        });
    for (auto& c : clients) c.join();
    return secondsSince(start);
}

void BM_ServerConnections(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    EchoServer server;
    EpollEchoLoop raw;
    std::atomic<int> failed{0};
    double serverSeconds = 0;
    double rawSeconds = 0;
    long long cycles = 0;
    for (auto _ : state) {
        // IocpServer always runs first in each iteration, and only its time goes to
        // SetIterationTime; the baseline's time is summed separately.
        const double took = timeCycles(server.port(), batch, failed);
        state.SetIterationTime(took);
        serverSeconds += took;
        // Both servers share failed, so a lost echo from either skips the benchmark.
        rawSeconds += timeCycles(raw.port(), batch, failed);
        cycles += batch;
    }
    if (failed.load()) state.SkipWithError("an echo did not come back");
    state.counters["conn_per_s"] = static_cast<double>(cycles) / serverSeconds;
    state.counters["raw_conn_per_s"] = static_cast<double>(cycles) / rawSeconds;
    // Raw time over server time: 2000 cycles taking 0.4 s raw and 0.5 s on the server give 0.8.
    state.counters["ratio_vs_raw"] = rawSeconds / serverSeconds;
}

void BM_ServerRoundTrips(benchmark::State& state) {
    const int connectionCount = static_cast<int>(state.range(0));
    constexpr int kRounds = 2000;
    EchoServer server;
    EpollEchoLoop raw;
    std::vector<std::unique_ptr<LoopbackClient>> toServer;
    std::vector<std::unique_ptr<LoopbackClient>> toRaw;
    for (int i = 0; i < connectionCount; ++i) {
        // Connections are opened once, the same number to each server, and reused in every
        // iteration.
        toServer.push_back(std::make_unique<LoopbackClient>(server.port()));
        toRaw.push_back(std::make_unique<LoopbackClient>(raw.port()));
    }
    std::atomic<int> failed{0};
    double serverSeconds = 0;
    double rawSeconds = 0;
    long long trips = 0;
    for (auto _ : state) {
        const double took = timeRoundTrips(toServer, kRounds, failed);
        state.SetIterationTime(took);
        serverSeconds += took;
        rawSeconds += timeRoundTrips(toRaw, kRounds, failed);
        // For example, 16 connections × 2000 rounds make 32000 round trips per iteration for each
        // server.
        trips += static_cast<long long>(kRounds) * connectionCount;
    }
    if (failed.load()) state.SkipWithError("an echo did not come back");
    state.counters["rt_per_s"] = static_cast<double>(trips) / serverSeconds;
    state.counters["raw_rt_per_s"] = static_cast<double>(trips) / rawSeconds;
    state.counters["ratio_vs_raw"] = rawSeconds / serverSeconds;
    // One client's figure moves with where the machine wakes threads: take the median of alternating runs.
    state.counters["goal_ratio"] = 0.7;
}

}  // namespace

// Fixed iteration counts; UseManualTime makes the reported time the sum of the SetIterationTime
// values, which is the server-under-test's time only.
BENCHMARK(BM_ServerConnections)->Arg(2000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerRoundTrips)->Arg(1)->Arg(16)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
