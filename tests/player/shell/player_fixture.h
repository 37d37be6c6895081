// A player made headless: fake clock, scripted boxes, recorded exits and
// one-shot threads, and a run folder of its own below a software folder.
#pragma once

#include "common/hooks.h"
#include "player/shell/player.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_desktop.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vd::test {

class PlayerFixture : public ::testing::Test {
protected:
    PlayerFixture() {
        software = std::filesystem::path(dir.path()) / "software";
        center = software / "center";
        std::filesystem::create_directories(center);
        hooks::setExitHook([this](hooks::ExitKind kind, int code) { exits.emplace_back(kind, code); });
        hooks::setSpawner([this](std::function<void()> task) { spawned.push_back(std::move(task)); });
        makePlayer();
    }
    ~PlayerFixture() override {
        joinThreads();
        player.reset();
        windows.reset();
        hooks::setOrderlyEnd(nullptr);
        hooks::setExitHook(nullptr);
        hooks::setSpawner(nullptr);
    }

    // A fresh player over fresh windows; its folder is `center` whether or not it starts.
    void makePlayer(PlayerSetup setup = {}) {
        player.reset();
        windows = std::make_unique<PlayerWindows>();
        setup.folder = center.string();
        player = std::make_unique<Player>(*windows, std::move(setup));
        player->state().runDirectory = center.string();
    }

    // One-shot threads from now on are real threads; each is joined by joinThreads
    // or, at the latest, before the player goes.
    void useRealThreads() {
        hooks::setSpawner([this](std::function<void()> task) {
            std::lock_guard hold(threadsLock);
            threads.emplace_back(std::move(task));
        });
    }
    // Waits for every real thread started so far, and for the ones they start.
    void joinThreads() {
        for (;;) {
            std::thread next;
            {
                std::lock_guard hold(threadsLock);
                if (threads.empty()) return;
                next = std::move(threads.front());
                threads.pop_front();
            }
            next.join();
        }
    }

    // Runs a thread body on a thread of its own, as it would run, and waits for it
    // while the UI thread goes on (a box the thread asks is answered meanwhile).
    void runOffUi(const std::function<void()>& task) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            task();
            done = true;
        });
        loop.pumpUntil([&] { return done.load(); }, std::chrono::seconds(30));
        worker.join();
        loop.pump();
    }
    // Runs the threads started since `from`, and the ones they start, one after the other.
    void runSpawned(std::size_t from = 0) {
        // A copy: a task that starts another grows `spawned` while it runs.
        for (std::size_t i = from; i < spawned.size(); ++i) runOffUi(std::function<void()>(spawned[i]));
    }

    hooks::FakeClock clock{DateTime{2026, 12, 12, 12, 0, 0}};
    ui::HeadlessLoop loop{clock};
    ui::ScriptedDesktop desktop;
    TempDir dir;
    std::filesystem::path software;
    std::filesystem::path center;
    std::vector<std::pair<hooks::ExitKind, int>> exits;
    std::vector<std::function<void()>> spawned;
    std::mutex threadsLock;
    std::deque<std::thread> threads;
    std::unique_ptr<PlayerWindows> windows;
    std::unique_ptr<Player> player;
};

}  // namespace vd::test
