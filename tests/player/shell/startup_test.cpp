/*
 * Drives the player's start-up and ending through the fixture's hooks, where the launcher check
 * reads a process id from 系统/sn in the centre's 配置.ini. Each start test copies /bin/sleep to the
 * launcher's path so a live process runs from there, writes its id under sn, calls start, and then
 * checks the windows, timers, spawned threads and message boxes that follow. A refused start shows
 * up as one Immediate entry in exits, together with the refusal box. The Ending tests begin from a
 * started player whose launcher has already been reaped, and check that the orderly tear-down runs
 * once and that the two user exits end at once.
 */
#include "common/ini.h"
#include "common/settings.h"
#include "platform/process/process.h"
#include "player/shell/launch_handshake.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/player/shell/recording_module.h"
#include "tests/support/http_test_server.h"

#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <utility>

namespace vd::test {
namespace {

struct Startup : PlayerFixture {
    // A saved playlist of one song, for the start's last step to load.
    void saveOneSongPlaylist() {
        SongRecord song;
        song.title() = "本地歌";
        song.url() = "/music/a.mp3";
        player->playlists().playlist.set({song});
        player->playlists().savePlaylists(0);
        // The in-memory list is emptied after saving, so only the start's load step can bring the
        // song back; tests rely on it being empty before that step and holding one song after it.
        player->playlists().playlist.set({});
    }
};

// The exact text that the refusal tests compare against the last message box.
const char* kRefusal = "需要更新后启动，岚川VEdodor感谢您的支持！";

// Starts the player as far as it gets; true when initMainWindow ran to its end.
bool start(Player& player) {
    // The hooks turn a program exit into a thrown ProcessExit, so false means the player asked to
    // end before its start finished.
    try {
        player.start();
        return true;
    } catch (const hooks::ProcessExit&) {
        return false;
    }
}

int startProgram(const std::filesystem::path& path) {
    // Copying /bin/sleep gives a process whose executable is this path, so launcher checks that
    // compare paths see it; it sleeps 30 seconds unless reaped first.
    std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
    return process::startDetached(path.string(), {"30"});
}

void reap(int id) {
    // Killing alone would leave a zombie, so waitpid collects the child before the next case or
    // test.
    process::kill(id);
    ::waitpid(id, nullptr, 0);
}

TEST_F(Startup, WithoutALiveLauncherThePlayerRefusesToRun) {
    int stranger = startProgram(std::filesystem::path(dir.path()) / "其他程序");
    // /bin/true exits at once and is reaped on the next line, so its id names no process when it
    // is tried as sn.
    int dead = process::startDetached("/bin/true");
    ::waitpid(dead, nullptr, 0);
    // Each id must be refused: no key at all, zero, a non-number, a finished process, a live
    // process under another name, and the player's own id.
    const std::string cases[] = {
        "", "0", "abc", std::to_string(dead), std::to_string(stranger), std::to_string(process::ownId())};
    for (const std::string& sn : cases) {
        // Removing the file first means the empty case writes no sn key at all, and no case sees a
        // value left from the one before.
        std::filesystem::remove(center / "配置.ini");
        if (!sn.empty()) ini::writeText((center / "配置.ini").string(), "系统", "sn", sn);
        exits.clear();
        makePlayer();
        desktop.answer(1);
        EXPECT_FALSE(start(*player)) << "sn=" << sn;
        ASSERT_EQ(exits.size(), 1u) << "sn=" << sn;
        EXPECT_EQ(exits[0].first, hooks::ExitKind::Immediate);
        EXPECT_EQ(desktop.boxes().back().text, kRefusal);
        EXPECT_EQ(desktop.boxes().back().title, "软件需要更新");
        // dk holds the player's own id even after a refusal, so it is written before sn is judged.
        EXPECT_EQ(ini::readInt((center / "配置.ini").string(), "系统", "dk"), process::ownId()) << "dk comes first";
        EXPECT_FALSE(windows->albumWindow.loaded()) << "no satellite window after a refusal";
    }
    // The refusal kills nothing that runs from another path.
    EXPECT_TRUE(process::exists(stranger)) << "a process that is not the launcher is left alone";
    reap(stranger);
}

TEST_F(Startup, ALiveLauncherIsEndedAndTheStartGoesOn) {
    int launcher = startProgram(software / "岚川VEdodor");
    ASSERT_GT(launcher, 0);
    // The handshake looks for the launcher at this path, so the copy must sit exactly there or the
    // start would be refused.
    ASSERT_EQ(launcherPath(center.string()), (software / "岚川VEdodor").string());
    ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));

    PlayerWindows& w = *windows;
    EXPECT_TRUE(start(*player));
    ::waitpid(launcher, nullptr, 0);
    // The launcher was killed during start; waitpid above reaps it, so exists reports it gone
    // rather than finding a zombie.
    EXPECT_FALSE(process::exists(launcher));
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(w.mainWindow.visible());
    EXPECT_TRUE(w.trayPopupWindow.loaded());
    EXPECT_FALSE(w.trayPopupWindow.visible());
    EXPECT_TRUE(std::filesystem::is_directory(center / "picture"));
    EXPECT_EQ(player->state().pictureCacheDir, (center / "picture").string() + "/");
    EXPECT_EQ(w.mainWindow.外形框穿透.rect(), (ui::Rect{0, 0, 978, 603}));
    EXPECT_EQ(w.mainWindow.时钟心跳.interval(), 30000u);
    EXPECT_EQ(w.mainWindow.时钟上传统计.interval(), 600000u);
    EXPECT_EQ(w.infoCenterWindow.时钟在线时长.interval(), 1000u);
    // The play timer is left stopped at start, unlike the other three.
    EXPECT_EQ(w.mainWindow.时钟播放.interval(), 0u);
    EXPECT_EQ(spawned.size(), 2u) << "the zip sweep and the clock fetch run on threads of their own";
    EXPECT_EQ(w.albumWindow.left(), 50 + 330) << "the satellites stand docked from the start";
    EXPECT_EQ(w.infoCenterWindow.top(), 50 + 112);
}

TEST_F(Startup, StepsRunInTheirOrder) {
    int launcher = startProgram(software / "岚川VEdodor");
    ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));
    std::vector<std::string> steps;
    RecordingModule module;
    makePlayer({.modules = {&module}});
    PlayerWindows& w = *windows;
    module.onBind = [&](PlayerCore&, ModuleCalls&) { steps.push_back("bound"); };
    w.albumWindow.onCreate = [&] {
        steps.push_back("satellites");
        // SIGKILL lands a moment later; a killed child stays a zombie with no executable.
        bool ended = false;
        // Up to 500 polls 2 ms apart, about one second, for the kill to take effect.
        for (int i = 0; i < 500 && !ended; ++i) {
            ended = process::executableOf(launcher).empty();
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(ended) << "the handshake ended the launcher before the satellite windows";
    };
    module.onStarted = [&] {
        steps.push_back("modules started");
        // Inside onStarted, the catalogue already shows page 1, and the heartbeat timer is already
        // set.
        EXPECT_EQ(player->catalogue().listPages.get()[1].currentPage, 1)
            << "the catalogue widgets exist before the server is connected";
        EXPECT_EQ(w.mainWindow.时钟心跳.interval(), 30000u);
        EXPECT_TRUE(player->playlists().playlist.get().empty()) << "the playlists load last";
    };
    saveOneSongPlaylist();

    EXPECT_TRUE(start(*player));
    EXPECT_EQ(steps, (std::vector<std::string>{"bound", "satellites", "modules started"}));
    ASSERT_EQ(player->playlists().playlist.get().size(), 1u);
    auto& tree = w.mainWindow.树形列表框歌曲专辑;
    // Two group rows plus the loaded song at row 2, whose title sits in the tree's fourth
    // catalogue column.
    ASSERT_EQ(tree.rowCount(), 3) << "the song went under the first of the two group rows";
    EXPECT_EQ(tree.cellText(2, player->catalogue().treeColumns[3]), "本地歌");
    reap(launcher);
}

// A module's start may wait on the network: the loop answers meanwhile, and the
// main window shows, with its playlists, only once the start-up has gone on.
TEST_F(Startup, AModuleThatWaitsHoldsBackTheLastStepsAndTheMainWindowButNotTheLoop) {
    int launcher = startProgram(software / "岚川VEdodor");
    ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));
    RecordingModule module;
    // With holdStart the module keeps its go-on callback in heldGoOn instead of continuing, so
    // start returns while the last steps wait.
    module.holdStart = true;
    makePlayer({.modules = {&module}});
    saveOneSongPlaylist();

    EXPECT_TRUE(start(*player));
    PlayerWindows& w = *windows;
    ASSERT_TRUE(module.heldGoOn);
    bool answered = false;
    // A task posted and pumped while the module holds shows that the loop still runs.
    ui::loop().post([&] { answered = true; });
    loop.pump();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(w.mainWindow.visible()) << "no working window before the module's outcome";
    EXPECT_TRUE(player->playlists().playlist.get().empty());
    EXPECT_EQ(spawned.size(), 1u) << "only the zip sweep; the clock is fetched after the modules";

    // std::exchange empties heldGoOn before posting, so the callback cannot be posted twice;
    // pumping runs it and the held steps follow.
    ui::loop().post(std::exchange(module.heldGoOn, nullptr));
    loop.pump();
    EXPECT_TRUE(w.mainWindow.visible());
    EXPECT_EQ(player->playlists().playlist.get().size(), 1u);
    EXPECT_EQ(spawned.size(), 2u);
    EXPECT_TRUE(exits.empty());
    reap(launcher);
}

TEST_F(Startup, TheScreenCheckWarnsBelow1024By768) {
    struct Case {
        int width;
        int height;
        bool warns;
    };
    // 1000x800 falls short on width, 1280x720 on height; exactly 1024x768 passes, so the limit is
    // inclusive on both sides.
    const Case cases[] = {{1000, 800, true}, {1280, 720, true}, {1024, 768, false}, {1920, 1080, false}};
    for (const Case& c : cases) {
        int launcher = startProgram(software / "岚川VEdodor");
        ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));
        desktop.setScreen({0, 0, c.width, c.height});
        // Only boxes raised by this start are looked at, and the warning must be the first of
        // them.
        size_t before = desktop.boxes().size();
        makePlayer();
        EXPECT_TRUE(start(*player));
        auto boxes = desktop.boxes();
        bool warned = boxes.size() > before && boxes[before].text == "当前分辨率过低，本VEdodor最低要求为1024×768";
        EXPECT_EQ(warned, c.warns) << c.width << "x" << c.height;
        if (warned) {
            EXPECT_EQ(boxes[before].style, 1);
        }
        reap(launcher);
    }
}

TEST_F(Startup, LeftoverZipsAreSweptAndAMissingClockKeepsNoTime) {
    test::writeAll((center / "岚川VEdodor.zip").string(), "old");
    // The upper-case extension shows that the sweep matches .zip in any case, while other files
    // stay.
    test::writeAll((center / "b.ZIP").string(), "old");
    test::writeAll((center / "keep.txt").string(), "keep");
    player->deleteLeftoverZips();
    EXPECT_FALSE(std::filesystem::exists(center / "岚川VEdodor.zip"));
    EXPECT_FALSE(std::filesystem::exists(center / "b.ZIP"));
    EXPECT_TRUE(std::filesystem::exists(center / "keep.txt"));

    struct Case {
        std::string body;
        std::optional<DateTime> time;
    };
    // A well-formed time is parsed into its fields; an HTML page or an empty body leaves no time.
    const Case pages[] = {
        {"2026-12-12 14:20:51", DateTime{2026, 12, 12, 14, 20, 51}},
        {"<html>busy</html>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& page : pages) {
        HttpTestServer server(page.body);
        settings::set("server.web_port", std::to_string(server.port()));
        // Cleared before each fetch, so a value left by the case before cannot satisfy the check.
        player->state().startServerTime.set(std::nullopt);
        player->fetchServerTime();
        EXPECT_EQ(player->state().startServerTime.get(), page.time) << page.body;
    }
    // A refused connection also leaves no time.
    settings::set("server.web_port", "1");  // nothing listens there
    player->fetchServerTime();
    EXPECT_FALSE(player->state().startServerTime.get().has_value());
    // Restores the port and other settings so they do not carry into later tests.
    settings::resetToDefaults();
}

}  // namespace
}  // namespace vd::test

namespace vd::test {
namespace {

// A started player with one module, its launcher already ended.
struct Ending : PlayerFixture {
    Ending() {
        launcher = startProgram(software / "岚川VEdodor");
        ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(launcher));
        makePlayer({.modules = {&module}});
        // The launcher is killed during this start; waitpid then reaps it.
        EXPECT_TRUE(start(*player));
        ::waitpid(launcher, nullptr, 0);
    }
    RecordingModule module;
    int launcher = 0;
};

TEST_F(Ending, AnOrderlyEndRunsTheShutDownOnceWithTheModules) {
    MainWindow& main = windows->mainWindow;
    // Starting the play timer makes all four timers run, so the snapshot in onShutDown can show
    // each one stopped.
    main.时钟播放.setInterval(1000);
    std::vector<bool> timersRunningAtModuleShutDown;
    module.onShutDown = [&] {
        timersRunningAtModuleShutDown = {main.时钟播放.interval() != 0, main.时钟心跳.interval() != 0,
                                         main.时钟上传统计.interval() != 0,
                                         windows->infoCenterWindow.时钟在线时长.interval() != 0};
    };
    // endProgram(0) throws ProcessExit through the hooks after the tear-down, which is recorded as
    // an Orderly exit with code 0.
    EXPECT_THROW(hooks::endProgram(0), hooks::ProcessExit);
    EXPECT_TRUE(main.destroyed());
    EXPECT_EQ(module.calls(), (std::vector<std::string>{"bind", "started", "shutDown"}));
    EXPECT_EQ(timersRunningAtModuleShutDown, (std::vector<bool>{false, false, false, false}))
        << "the player stops its timers before the modules report and disconnect";
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], std::make_pair(hooks::ExitKind::Orderly, 0));

    // A second call still throws but adds no module calls.
    EXPECT_THROW(hooks::endProgram(0), hooks::ProcessExit);
    EXPECT_EQ(module.calls().size(), 3u) << "the tear-down runs once";
}

TEST_F(Ending, TheUsersExitsTellTheModulesAndEndAtOnce) {
    MainWindow& main = windows->mainWindow;
    struct Case {
        const char* name;
        std::function<void()> choose;
    };
    // Answer 2 to the close question, and item 2 of the tray panel's list, are the two user exits
    // tried.
    const Case cases[] = {
        {"关闭 in the close question",
         [&] {
             desktop.answer(2);
             main.requestClose();
         }},
        {"退出 in the tray panel", [&] { windows->trayPopupWindow.列表框EX1.choose(2); }},
    };
    for (const Case& c : cases) {
        exits.clear();
        // A tray icon is set before each case, so the test can see it still present when the
        // modules hear userExit and gone after.
        main.setTrayIcon({}, "tip");
        bool trayIconAtUserExit = false;
        module.onUserExit = [&] { trayIconAtUserExit = main.hasTrayIcon(); };
        std::size_t before = module.calls().size();
        EXPECT_THROW(c.choose(), hooks::ProcessExit) << c.name;
        ASSERT_EQ(module.calls().size(), before + 1) << c.name;
        EXPECT_EQ(module.calls().back(), "userExit") << c.name;
        EXPECT_TRUE(trayIconAtUserExit) << c.name;
        EXPECT_FALSE(main.hasTrayIcon()) << c.name;
        EXPECT_FALSE(main.destroyed()) << c.name << ": no orderly end on the user's exits";
        ASSERT_EQ(exits.size(), 1u) << c.name;
        EXPECT_EQ(exits[0], std::make_pair(hooks::ExitKind::Immediate, 0)) << c.name;
    }
}

}  // namespace
}  // namespace vd::test
