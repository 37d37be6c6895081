// A test server's surroundings: a fake clock that a ticker moves (so the
// server's own pauses end without real waiting), callbacks that record what
// they were given, and a fixture that stops the server and checks that every
// one of its threads has ended.
#pragma once

#include "common/settings.h"
#include "net/server/iocp_server.h"
#include "net/server/server_table.h"
#include "tests/net/callback_log.h"
#include "tests/net/loopback_client.h"
#include "tests/net/net_fixture.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vd::test {

// Sleeps of the test's own thread pass at once; those of other threads wait
// until the ticker (or step()) has moved the clock past their end.
class TickingClock {
public:
    static constexpr int kTickMs = 1;  // time runs about five times as fast as real time

    TickingClock() : clock_(freshClockStart()), installed_(clock_) {
        clock_.makeOtherThreadsWait();
        ticker_ = std::thread([this] { run(); });
    }
    ~TickingClock() {
        quit_.store(true);
        ticker_.join();
    }
    TickingClock(const TickingClock&) = delete;
    TickingClock& operator=(const TickingClock&) = delete;

    hooks::FakeClock& clock() { return clock_; }
    // Once this returns, time moves only through step().
    void pause() {
        std::lock_guard guard(lock_);
        paused_ = true;
    }
    void resume() {
        std::lock_guard guard(lock_);
        paused_ = false;
    }
    // Moves time by ms, then waits until the `sleepers` threads that sleep on the
    // clock have run on to their next sleep; false if they do not within seconds.
    bool step(int ms, int sleepers = 1) {
        clock_.advance(static_cast<std::uint64_t>(ms));
        return clock_.waitUntilSettled(sleepers);
    }
    // Moves the calendar without ending anybody's sleep.
    void jump(int seconds) { clock_.setLocal(addSeconds(clock_.localNow(), seconds)); }

private:
    void run() {
        while (!quit_.load()) {
            {
                std::lock_guard guard(lock_);
                if (!paused_) clock_.advance(kTickMs);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    hooks::FakeClock clock_;
    hooks::ScopedClock installed_;
    std::mutex lock_;
    bool paused_ = false;
    std::atomic<bool> quit_{false};
    std::thread ticker_;
};

struct ServerEvent {
    enum Kind { Accept, Receive, Close, Timeout };
    Kind kind = Accept;
    int slot = 0;
    net::platform::SocketId socket = 0;
    int userValue = 0;
    int param = 0;
    int byteCount = 0;
    std::string bytes;  // what readReceived gave in onReceive
    std::thread::id thread;
};

using ServerEventLog = EventLog<ServerEvent>;

inline ServerEventLog& serverEvents() {
    static ServerEventLog log;
    return log;
}

// What the recording handlers do besides recording; each runs before its
// event is logged, on the server's thread.
struct ServerScript {
    bool echo = false;  // onReceive sends the bytes back
    std::function<void(const ServerEvent&)> onAccept;
    std::function<void(const ServerEvent&)> onReceive;
    std::function<void(const ServerEvent&)> onClose;
    std::function<void(const ServerEvent&)> onTimeout;
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::initNetworkingModule();
        serverEvents().clear();
    }
    void TearDown() override {
        time.resume();  // a paused clock would hold the server's threads in their pauses
        server.stop();
        EXPECT_TRUE(waitUntil([] { return net::runningServerThreads() == 0; })) << "a server thread did not end";
        settings::resetToDefaults();
    }

    struct Options {
        int slots = 4;
        int workers = 2;
        int timeout = 3600;
        int maxRearms = 0;
        bool withTimeout = false;
        int param = 7;
    };
    // The recording handlers. They hold on to the fixture, which stops the
    // server before it goes.
    struct Recorders {
        net::ServerSlotCallback accept, close, timeout;
        net::ServerReceiveCallback receive;
    };
    Recorders recorders() {
        Recorders r;
        r.accept = [this](int slot, net::platform::SocketId socket, int userValue, int param) {
            record(ServerEvent::Accept, slot, socket, userValue, param);
        };
        r.close = [this](int slot, net::platform::SocketId socket, int userValue, int param) {
            record(ServerEvent::Close, slot, socket, userValue, param);
        };
        r.timeout = [this](int slot, net::platform::SocketId socket, int userValue, int param) {
            record(ServerEvent::Timeout, slot, socket, userValue, param);
        };
        r.receive = [this](int slot, int byteCount, net::platform::SocketId socket, int userValue, int param,
                           std::string_view bytes) {
            ServerEvent e{ServerEvent::Receive, slot, socket, userValue, param, byteCount, std::string(bytes)};
            EXPECT_EQ(server.readReceived(slot, byteCount, socket), e.bytes) << "readReceived gives what was handed";
            ServerScript now = script();
            if (now.echo) server.send(slot, socket, e.bytes);
            if (now.onReceive) now.onReceive(e);
            serverEvents().add(e);
        };
        return r;
    }
    // Starts `server` on 127.0.0.1 with the recording handlers; its id.
    int startServer(Options o) {
        port = freeLoopbackPort();
        Recorders r = recorders();
        return server.start(r.accept, r.close, r.receive, "127.0.0.1", port, o.workers, o.slots, o.param, o.timeout,
                            o.maxRearms, o.withTimeout ? r.timeout : nullptr);
    }
    int startServer() { return startServer(Options{}); }
    void setScript(ServerScript script) {
        std::lock_guard guard(scriptLock_);
        script_ = std::move(script);
    }
    ServerScript script() {
        std::lock_guard guard(scriptLock_);
        return script_;
    }

    TickingClock time;
    net::IocpServer server;
    int port = 0;

private:
    void record(ServerEvent::Kind kind, int slot, net::platform::SocketId socket, int userValue, int param) {
        ServerEvent e{kind, slot, socket, userValue, param};
        ServerScript now = script();
        auto& hook = kind == ServerEvent::Accept  ? now.onAccept
                     : kind == ServerEvent::Close ? now.onClose
                                                  : now.onTimeout;
        if (hook) hook(e);
        serverEvents().add(e);
    }

    std::mutex scriptLock_;
    ServerScript script_;
};

}  // namespace vd::test
