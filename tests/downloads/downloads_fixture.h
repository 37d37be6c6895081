// A player with the downloads module bound over an engine of the test's
// choice, its list folder "Data" in the test's folder.
#pragma once

#include "downloads/download_list_file.h"
#include "downloads/download_manager.h"
#include "downloads/downloads_module.h"
#include "downloads/info_center.h"
#include "downloads/new_download_dialog.h"
#include "tests/downloads/stub_engine.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/player/shell/recording_module.h"

#include <filesystem>
#include <optional>

namespace vd::test {

template <class Engine>
class DownloadsFixtureOf : public PlayerFixture {
protected:
    DownloadsFixtureOf() {
        // The online module's part in the log-out.
        online.onBind = [this](PlayerCore&, ModuleCalls& calls) {
            calls.clearUserLists = [this] { ++userListsCleared; };
        };
        startPlayer();
    }
    ~DownloadsFixtureOf() override {
        player.reset();
        module.reset();
    }

    // A fresh player and module over the same engine and folders, as after a restart;
    // the information centre is created as the start-up creates it. The list's
    // folder is the test's unless one is given.
    void startPlayer(const std::string& dataFolder = {}) {
        player.reset();
        module.emplace(engine, dataFolder.empty() ? data() : dataFolder);
        makePlayer({.modules = {&*module, &online}});
        player->bind();
        info().load();
        loop.pump();
    }

    InfoCenterWindow& info() { return windows->infoCenterWindow; }
    NewDownloadWindow& dialog() { return windows->newDownloadWindow; }
    ui::ListView& list() { return info().超级列表框1; }
    downloads::DownloadManager& manager() { return module->manager(); }
    std::vector<downloads::DownloadTask>& tasks() { return manager().downloadTasks(); }
    std::string data() { return (std::filesystem::path(dir.path()) / "Data").string(); }
    std::string folder() { return dir.path() + "/"; }
    std::vector<std::string> row(int r) {
        std::vector<std::string> cells;
        for (int c = 1; c <= 6; ++c) cells.push_back(list().cellText(r, c));
        return cells;
    }
    int picture(int r) { return list().cellIcon(r, 1) - 1; }
    // Pumps the loop until every change of the list is on disk and what follows
    // the write (a new task's transfer, a deleted task's files) has happened.
    void waitForList() {
        ASSERT_TRUE(loop.pumpUntil([this] { return module->listFile().written(); }));
    }

    Engine engine;
    std::optional<downloads::DownloadsModule> module;
    RecordingModule online;
    int userListsCleared = 0;
};

using DownloadsFixture = DownloadsFixtureOf<StubEngine>;

}  // namespace vd::test
