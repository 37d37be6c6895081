// A test server's surroundings: a fake clock that a ticker moves (so the
// server's own pauses end without real waiting), callbacks that record what
// they were given, and a fixture that stops the server and checks that every
// one of its threads has ended.
#pragma once

#include "tests/support/fake_clock.h"
#include "common/settings.h"
#include "net/server/iocp_server.h"
#include "net/server/server_table.h"
#include "tests/net/callback_log.h"
#include "tests/net/loopback_client.h"
#include "tests/net/net_fixture.h"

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
    // Moves time by ms, then gives the threads woken a moment of real time to run.
    void step(int ms, std::chrono::microseconds pause = std::chrono::microseconds(300)) {
        clock_.advance(static_cast<std::uint64_t>(ms));
        std::this_thread::sleep_for(pause);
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

// What the recording callbacks do besides recording; each runs before its
// event is logged, on the server's thread.
struct ServerScript {
    net::IocpServer* server = nullptr;  // onReceive reads the bytes from it, and echoes them with echo
    bool echo = false;
    std::function<void(const ServerEvent&)> onAccept;
    std::function<void(const ServerEvent&)> onReceive;
    std::function<void(const ServerEvent&)> onClose;
    std::function<void(const ServerEvent&)> onTimeout;
};

inline std::mutex& serverScriptLock() {
    static std::mutex lock;
    return lock;
}
inline ServerScript& serverScriptSlot() {
    static ServerScript script;
    return script;
}
inline void setServerScript(ServerScript script) {
    std::lock_guard guard(serverScriptLock());
    serverScriptSlot() = std::move(script);
}
inline ServerScript serverScript() {
    std::lock_guard guard(serverScriptLock());
    return serverScriptSlot();
}

inline void recordSlotEvent(ServerEvent::Kind kind, int slot, net::platform::SocketId socket, int userValue, int param) {
    ServerEvent e{kind, slot, socket, userValue, param};
    ServerScript script = serverScript();
    auto& hook = kind == ServerEvent::Accept ? script.onAccept
                 : kind == ServerEvent::Close ? script.onClose
                                              : script.onTimeout;
    if (hook) hook(e);
    serverEvents().add(e);
}
inline void recordAccept(int slot, net::platform::SocketId socket, int userValue, int param) {
    recordSlotEvent(ServerEvent::Accept, slot, socket, userValue, param);
}
inline void recordClose(int slot, net::platform::SocketId socket, int userValue, int param) {
    recordSlotEvent(ServerEvent::Close, slot, socket, userValue, param);
}
inline void recordTimeout(int slot, net::platform::SocketId socket, int userValue, int param) {
    recordSlotEvent(ServerEvent::Timeout, slot, socket, userValue, param);
}
inline void recordReceive(int slot, int byteCount, net::platform::SocketId socket, int userValue, int param) {
    ServerScript script = serverScript();
    ServerEvent e{ServerEvent::Receive, slot, socket, userValue, param, byteCount};
    if (script.server) e.bytes = script.server->readReceived(slot, byteCount, socket);
    if (script.echo && script.server) script.server->send(slot, socket, e.bytes);
    if (script.onReceive) script.onReceive(e);
    serverEvents().add(e);
}

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::initNetworkingModule();
        serverEvents().clear();
        setServerScript({});
    }
    void TearDown() override {
        time.resume();  // a paused clock would hold the server's threads in their pauses
        server.stop();
        EXPECT_TRUE(waitUntil([] { return net::runningServerThreads() == 0; })) << "a server thread did not end";
        setServerScript({});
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
    // Starts `server` on 127.0.0.1 with the recording callbacks; its id.
    int startServer(Options o) {
        port = freeLoopbackPort();
        ServerScript script = serverScript();
        script.server = &server;
        setServerScript(script);
        return server.start(recordAccept, recordClose, recordReceive, "127.0.0.1", port, o.workers, o.slots, o.param,
                            o.timeout, o.maxRearms, o.withTimeout ? recordTimeout : nullptr);
    }
    int startServer() { return startServer(Options{}); }
    void setScript(ServerScript script) {
        script.server = &server;
        setServerScript(std::move(script));
    }

    TickingClock time;
    net::IocpServer server;
    int port = 0;
};

}  // namespace vd::test
