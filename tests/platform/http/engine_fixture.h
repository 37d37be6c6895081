// The real download engine against the test server, with every event recorded.
#pragma once

#include "platform/http/curl_download_engine.h"
#include "tests/support/download_server.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vd::test {

struct EngineEvent {
    int code;
    std::int64_t value;
    std::int64_t number1;
    int id;
    std::int64_t number2 = 0;  // a failure's errno
    bool operator==(const EngineEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const EngineEvent& e) {
    return out << "{" << e.code << ", " << e.value << ", " << e.number1 << ", id " << e.id << ", " << e.number2 << "}";
}

// Bytes that differ from place to place, so that a misplaced block shows.
inline std::string patternBytes(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = static_cast<char>(x);
    }
    return bytes;
}

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() { engine.startEngine(20480, 0, 0); }

    http::DownloadParams params(const std::string& path, const std::string& target) {
        http::DownloadParams p;
        p.setting1 = 4096;
        p.url = server.url(path);
        p.target = target;
        p.eventCallback = [this](int code, std::int64_t number1, std::int64_t value, std::int64_t number2, int id) {
            {
                std::lock_guard hold(lock);
                events.push_back({code, value, number1, id, number2});
            }
            arrived.notify_all();
            return 0;
        };
        return p;
    }

    // Waits until an event with this code has arrived (in real time); false after 10 s.
    bool waitFor(int code) {
        std::unique_lock hold(lock);
        return arrived.wait_for(hold, std::chrono::seconds(10), [&] {
            for (const auto& e : events)
                if (e.code == code) return true;
            return false;
        });
    }
    std::vector<EngineEvent> recorded() {
        std::lock_guard hold(lock);
        return events;
    }
    void forget() {
        std::lock_guard hold(lock);
        events.clear();
    }
    // Polls `done` in real time; false after 10 s.
    static bool waitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // Waits until the transfer's file holds `bytes`.
    bool waitForBytes(http::Downloader d, std::int64_t bytes) {
        return waitUntil([&] { return engine.bytesDone(d) == bytes; });
    }

    TempDir dir;
    DownloadServer server;
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<EngineEvent> events;
    http::CurlDownloadEngine engine;  // last: it goes first, and with it every callback
};

}  // namespace vd::test
