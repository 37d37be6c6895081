// A launcher made headless over an engine of the test's choice: fake clock,
// scripted boxes, recorded exits and player starts, one-shot threads held
// until the test runs them, and a software folder of its own with "center".
#pragma once

#include "common/gbk.h"
#include "common/hooks.h"
#include "common/settings.h"
#include "launcher/launcher.h"
#include "platform/process/file_version.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/http_test_server.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vd::test {

// An update page in its GBK form.
inline std::string updatePageBytes(const std::string& version, const std::string& packageUrl,
                                   const std::string& notes = "修复了播放列表") {
    return *gbk::fromUtf8("<pre>更新说明【" + notes + "】\n最新版本【" + version + "】\n下载地址2【" + packageUrl +
                          "】\nupdata版本【1.0.0.1】\nupdata地址【http://127.0.0.1/岚川VEdodor2.zip】</pre>");
}

// A file that reads as an executable of this version.
inline std::string programWithVersion(const std::string& version, const std::string& body = "old player") {
    return body + std::string(64, '\0') + process::versionMarker(version) + std::string(64, '\0');
}

inline std::string deadUrl(const std::string& path = "/uptxt.html") {
    return "http://127.0.0.1:" + std::to_string(HttpTestServer::deadPort()) + path;
}

template <class Engine>
class LauncherFixtureOf : public ::testing::Test {
protected:
    LauncherFixtureOf() {
        std::filesystem::create_directories(center);
        hooks::setExitHook([this](hooks::ExitKind kind, int code) {
            std::lock_guard hold(lock);
            exits.emplace_back(kind, code);
        });
        hooks::setSpawner([this](std::function<void()> task) {
            std::lock_guard hold(lock);
            spawned.push_back(std::move(task));
        });
        settings::set("update.page_url", deadUrl());
        settings::set("update.fallback_page_url", deadUrl("/uptxt_utf8.html"));
    }
    ~LauncherFixtureOf() override {
        // No event may reach the launcher once it is gone.
        if (launcher.update().packageDownloader().id != 0)
            engine.destroyDownloader(launcher.update().packageDownloader());
        hooks::setOrderlyEnd(nullptr);
        hooks::setExitHook(nullptr);
        hooks::setSpawner(nullptr);
        settings::resetToDefaults();
    }

    std::string player() const { return (center / "岚川VEdodor").string(); }
    std::string settingsFile() const { return (center / "配置.ini").string(); }

    // Pumps the UI loop until pred holds; an exit the loop runs into is recorded, not thrown.
    bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            try {
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
                return loop.pumpUntil(pred, std::max(left, std::chrono::milliseconds(0)));
            } catch (const hooks::ProcessExit&) {}
        }
    }
    // Runs a thread body on a thread of its own while the UI thread goes on
    // (answering its boxes), until it returns.
    void runOffUi(const std::function<void()>& task) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            try {
                task();
            } catch (const hooks::ProcessExit&) {}
            done = true;
        });
        pumpUntil([&] { return done.load(); });
        worker.join();
        pumpUntil([] { return true; });
    }
    // Runs every thread body started since the last call, and those they start, in order.
    void runSpawned() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard hold(lock);
                if (ran >= spawned.size()) return;
                task = spawned[ran++];
            }
            runOffUi(task);
        }
    }
    std::size_t spawnedCount() {
        std::lock_guard hold(lock);
        return spawned.size();
    }
    std::vector<std::pair<std::string, std::string>> startsSoFar() {
        std::lock_guard hold(lock);
        return starts;
    }
    std::vector<std::pair<hooks::ExitKind, int>> exitsSoFar() {
        std::lock_guard hold(lock);
        return exits;
    }
    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const ui::BoxRequest& box : desktop.boxes()) texts.push_back(box.text + "|" + box.title);
        return texts;
    }

    hooks::FakeClock clock{DateTime{2026, 12, 12, 12, 0, 0}};
    ui::HeadlessLoop loop{clock};
    ui::ScriptedDesktop desktop;
    TempDir dir;
    std::filesystem::path software = std::filesystem::path(dir.path()) / "software";
    std::filesystem::path center = software / "center";
    std::mutex lock;
    std::vector<std::pair<hooks::ExitKind, int>> exits;
    std::vector<std::function<void()>> spawned;
    std::size_t ran = 0;
    std::vector<std::pair<std::string, std::string>> starts;
    launcher::UpdaterWindow window;
    Engine engine;
    launcher::Launcher launcher{
        window, engine, {software.string(), [this](const std::string& program, const std::string& folder) {
                             std::lock_guard hold(lock);
                             starts.emplace_back(program, folder);
                             return 4242;
                         }}};
};

}  // namespace vd::test
