// One in-process devserver per test suite, on free ports of 127.0.0.1 with a
// fresh data folder, and the helpers its tests share.
#pragma once

#include "devserver/content/content_plan.h"
#include "devserver/dev_server.h"
#include "devserver/store/database.h"
#include "tests/devserver/frame_client.h"
#include "tests/net/loopback_client.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vd::test {

struct DevServerEnv {
    // A port found free can be taken by another test before the server binds
    // it: a few fresh tries.
    DevServerEnv() {
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            server.reset();
            tcpPort = freeLoopbackPort();
            webPort = freeLoopbackPort();
            devserver::DevServerOptions o;
            o.dataDir = dir.file("data");
            o.packagesDir = dir.file("packages");
            o.host = "127.0.0.1";
            o.tcpPort = tcpPort;
            o.webPort = webPort;
            o.release = {"2.0.0.7", "2.0.0.3", "测试说明"};
            server = std::make_unique<devserver::DevServer>(o);
            started = server->start(&error);
        }
    }

    std::string webBase() const { return "http://127.0.0.1:" + std::to_string(webPort); }
    devserver::Store& store() { return server->store(); }

    TempDir dir;
    int tcpPort = 0;
    int webPort = 0;
    std::unique_ptr<devserver::DevServer> server;
    bool started = false;
    std::string error;
};

class DevServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { env_ = new DevServerEnv; }
    static void TearDownTestSuite() {
        delete env_;
        env_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(env_->started) << env_->error; }

    static DevServerEnv& env() { return *env_; }
    static devserver::Store& store() { return env_->store(); }
    std::unique_ptr<FrameClient> connect() {
        auto c = std::make_unique<FrameClient>(env_->tcpPort);
        EXPECT_TRUE(c->connected());
        return c;
    }

    inline static DevServerEnv* env_ = nullptr;
};

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Account names no other test of the process uses: "newuser1", "newuser2", ...
inline std::string freshAccountName() {
    static int n = 0;
    return "newuser" + std::to_string(++n);
}

// Sends a login and returns its reply split at "|".
inline std::vector<std::string> logIn(FrameClient& client, const std::string& account, const std::string& password) {
    client.sendFields({"登录", account, password});
    std::optional<Reply> r = client.nextWord("登录");
    return r ? r->parts() : std::vector<std::string>{};
}

// Registers a fresh account on this connection (so it is logged in there); its name.
inline std::string registerFresh(FrameClient& client, const std::string& password = "secret123") {
    std::string name = freshAccountName();
    client.sendFields({"注册", name, password, name + "@vedodor.test"});
    std::optional<Reply> r = client.nextWord("注册");
    EXPECT_TRUE(r && r->parts().at(1) == "成功") << (r ? r->text : "no reply");
    return name;
}

// Every row of every table, as text: equal snapshots mean an unchanged store.
inline std::string storeSnapshot(devserver::Store& store) {
    std::string out;
    std::lock_guard guard(store.db().lock());
    devserver::Statement tables(store.db(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    std::vector<std::string> names;
    while (tables.next()) names.push_back(tables.text(0));
    for (const std::string& name : names) {
        devserver::Statement rows(store.db(), "SELECT * FROM \"" + name + "\" ORDER BY rowid");
        out += "[" + name + "]\n";
        while (rows.next()) {
            for (int c = 0; c < rows.columns(); ++c) out += rows.text(c) + "\t";
            out += "\n";
        }
    }
    return out;
}

// One integer a query gives (its first column of its first row), 0 without rows.
inline long long queryNumber(devserver::Store& store, const std::string& sql) {
    std::lock_guard guard(store.db().lock());
    devserver::Statement s(store.db(), sql);
    return s.next() ? s.integer(0) : 0;
}

}  // namespace vd::test
