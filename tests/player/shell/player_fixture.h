// A player brought up headless: fake clock, scripted boxes, recorded exits and
// one-shot threads, and a run folder of its own below a software folder.
#pragma once

#include "common/fake_clock.h"
#include "common/hooks.h"
#include "platform/ui/headless_loop.h"
#include "platform/ui/scripted_desktop.h"
#include "player/later_parts.h"
#include "player/playback/playback_state.h"
#include "player/player_windows.h"
#include "player/playlist/playlist_state.h"
#include "player/shared_state.h"
#include "player/startup.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace vd::test {

class PlayerFixture : public ::testing::Test {
protected:
    PlayerFixture() {
        software = std::filesystem::path(dir.path()) / "software";
        center = software / "center";
        std::filesystem::create_directories(center);
        setPlayerFolder(center.string());
        runDirectory = center.string();
        hooks::setExitHook([this](hooks::ExitKind kind, int code) { exits.emplace_back(kind, code); });
        hooks::setSpawner([this](std::function<void()> task) { spawned.push_back(std::move(task)); });
        laterParts() = LaterParts{};
        loggedIn = 0;
        currentUser.set(UserRecord{});
        currentSong.set(SongRecord{});
        playlist.set({});
        favouriteAlbumIds.set({});
        currentIndex = 0;
        windows = std::make_unique<PlayerWindows>();
        setWindows(windows.get());
    }
    ~PlayerFixture() override {
        setWindows(nullptr);
        windows.reset();
        laterParts() = LaterParts{};
        hooks::setExitHook(nullptr);
        hooks::setSpawner(nullptr);
        setPlayerFolder({});
    }

    hooks::FakeClock clock{DateTime{2026, 12, 12, 12, 0, 0}};
    ui::HeadlessLoop loop{clock};
    ui::ScriptedDesktop desktop;
    TempDir dir;
    std::filesystem::path software;
    std::filesystem::path center;
    std::vector<std::pair<hooks::ExitKind, int>> exits;
    std::vector<std::function<void()>> spawned;
    std::unique_ptr<PlayerWindows> windows;
};

}  // namespace vd::test
