/*
 * Tests the launcher's start-up check for a player that is already running. Each case writes the
 * dk key of the settings file's 系统 section, or leaves it out, and runs checkPlayerRunning against
 * real processes. A refusal shows a box, ends in an orderly exit with code 0, and writes nothing
 * under sn. Otherwise the launcher's own pid is written under sn and one update-check task is
 * spawned. Further tests cover a settings file that cannot be written, and start-up showing the
 * window and ending when it is closed.
 */
#include "common/ini.h"
#include "common/settings.h"
#include "platform/process/process.h"
#include "tests/downloads/stub_engine.h"
#include "tests/launcher/launcher_fixture.h"

#include <csignal>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using LaunchCheck = LauncherFixtureOf<StubEngine>;

// A process running a copy of sleep at `path`; ended and reaped when it goes.
class Sleeper {
public:
    // Copies sleep under the given file name so a live process runs with that name. It starts
    // detached in the file's folder with a 60-second argument, so it outlives the test.
    explicit Sleeper(const fs::path& path) {
        fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
        id = process::startDetached(path.string(), {"60"}, path.parent_path().string());
    }
    ~Sleeper() { end(); }
    void end() {
        // Nothing to kill or reap when the start gave no positive id.
        if (id <= 0) return;
        ::kill(id, SIGKILL);
        ::waitpid(id, nullptr, 0);
    }
    // Stays set after end(), so a test can ask whether that pid still exists.
    int id = 0;
};

TEST_F(LaunchCheck, TheDkTable) {
    // Runs under the player's file name; `other` runs under a different name in the software
    // folder.
    Sleeper running(player());
    Sleeper other(software / "other-program");
    Sleeper ended(software / "ended");
    // Killed and reaped at once, leaving a pid that no process holds; the next checks confirm it.
    ended.end();
    ASSERT_GT(running.id, 0);
    ASSERT_GT(other.id, 0);
    ASSERT_FALSE(process::exists(ended.id));

    struct Case {
        const char* what;
        std::optional<std::string> dk;
        bool refused;
    };
    // Only the pid of a live process running the player's file is refused. Zero, a missing key,
    // non-numeric text, a dead pid and the live pid of another program all let start-up go on.
    const Case cases[] = {
        {"a running player", std::to_string(running.id), true},
        {"0", "0", false},
        {"missing", std::nullopt, false},
        {"not a number", "player", false},
        {"a dead pid", std::to_string(ended.id), false},
        // The id went to another program since: not the player, whatever the id says.
        {"another program's pid", std::to_string(other.id), false},
    };
    for (const Case& c : cases) {
        // Each case starts with no settings file, so the previous case's keys do not carry over;
        // dk is written only when the case has a value.
        fs::remove(settingsFile());
        if (c.dk) ini::writeText(settingsFile(), "系统", "dk", *c.dk);
        // Counts are taken beforehand so each case checks only its own box and its own spawned
        // task.
        const std::size_t boxesBefore = desktop.boxes().size(), spawnedBefore = spawnedCount();
        exits.clear();
        // A refusal may leave by throwing ProcessExit; catching it lets the loop go on to the next
        // case.
        try {
            launcher.checkPlayerRunning();
        } catch (const hooks::ProcessExit&) {}
        if (c.refused) {
            ASSERT_EQ(desktop.boxes().size(), boxesBefore + 1) << c.what;
            EXPECT_EQ(desktop.boxes().back().text, "岚川VEdodor正在运行！") << c.what;
            EXPECT_EQ(desktop.boxes().back().title, "温馨提示：") << c.what;
            EXPECT_EQ(exits, (std::vector<std::pair<hooks::ExitKind, int>>{{hooks::ExitKind::Orderly, 0}})) << c.what;
            EXPECT_EQ(ini::readText(settingsFile(), "系统", "sn"), "") << c.what;
            EXPECT_EQ(spawnedCount(), spawnedBefore) << c.what << ": no update check";
        } else {
            EXPECT_EQ(desktop.boxes().size(), boxesBefore) << c.what;
            EXPECT_TRUE(exits.empty()) << c.what;
            // The launcher's own id, never that of another process with its file name.
            EXPECT_EQ(ini::readText(settingsFile(), "系统", "sn"), std::to_string(::getpid())) << c.what;
            EXPECT_EQ(spawnedCount(), spawnedBefore + 1) << c.what << ": the update check starts";
        }
    }
}

// Without its record the player would refuse to run: the launcher says what is
// wrong with the file, or why it could not be written, and ends.
TEST_F(LaunchCheck, ARecordThatCannotBeWrittenIsReportedAndNoPlayerStarts) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string box;
    };
    // Four ways the settings file cannot be written: a folder in its place, a FIFO in its place,
    // an existing file of over 100 bytes against a 64-byte bound, or no center folder at all. Each
    // case expects its own box text.
    const Case cases[] = {
        {"a folder", [&] { fs::create_directory(settingsFile()); }, settingsFile() + "不是普通文件！"},
        {"a fifo", [&] { ASSERT_EQ(::mkfifo(settingsFile().c_str(), 0600), 0); }, settingsFile() + "不是普通文件！"},
        {"beyond its bound",
         [&] {
             writeAll(settingsFile(), "[系统]\r\ndk=0\r\n" + std::string(100, ';') + "\r\n");
             settings::set("files.ini_max_bytes", "64");
         },
         settingsFile() + "文件过大！"},
        // Its folder is gone: not even the lock beside it can be made.
        {"in a missing folder", [&] { fs::remove_all(center); },
         "无法写入" + settingsFile() + "（文件不存在），请检查磁盘空间和文件权限！"},
    };
    // Saved once and restored at the start of each case, because the "beyond its bound" case
    // lowers it to 64.
    const std::string bound = settings::text("files.ini_max_bytes");
    for (const Case& c : cases) {
        // Recreates center, which the missing-folder case removes.
        fs::create_directories(center);
        fs::remove_all(settingsFile());
        settings::set("files.ini_max_bytes", bound);
        c.make();
        // Snapshot of a regular file's bytes, to check below that the failed write left them
        // unchanged.
        const std::string before = fs::is_regular_file(settingsFile()) ? readAll(settingsFile()) : std::string();
        const std::size_t spawnedBefore = spawnedCount();
        exits.clear();
        try {
            launcher.checkPlayerRunning();
        } catch (const hooks::ProcessExit&) {}
        ASSERT_FALSE(desktop.boxes().empty()) << c.what;
        EXPECT_EQ(boxTexts().back(), c.box + "|温馨提示：") << c.what;
        EXPECT_EQ(exits, (std::vector<std::pair<hooks::ExitKind, int>>{{hooks::ExitKind::Orderly, 0}})) << c.what;
        EXPECT_EQ(spawnedCount(), spawnedBefore) << c.what << ": no update check, so no player";
        // True only in the folder case: that folder must survive, and no other case may end with a
        // folder there.
        EXPECT_EQ(fs::is_directory(settingsFile()), c.what == std::string("a folder")) << "left as it was";
        if (!before.empty()) {
            EXPECT_EQ(readAll(settingsFile()), before) << c.what << ": left as it was";
        }
    }
}

TEST_F(LaunchCheck, TheEntryShowsTheWindowAndClosingItEndsTheProgram) {
    // Start-up runs the check, records the pid, shows the window and spawns exactly one task,
    // which this test never runs.
    launcher.start();
    EXPECT_TRUE(window.visible());
    EXPECT_EQ(window.caption(), "VEdodor更新程序");
    EXPECT_EQ(ini::readText(settingsFile(), "系统", "sn"), std::to_string(::getpid()));
    EXPECT_EQ(spawnedCount(), 1u);
    EXPECT_EQ(window.时钟1.interval(), 0u) << "off until a download starts";

    // The close request is handled by the UI loop, so the test pumps until the exit hook has
    // fired.
    window.requestClose();
    pumpUntil([&] { return !exitsSoFar().empty(); });
    EXPECT_EQ(exitsSoFar(), (std::vector<std::pair<hooks::ExitKind, int>>{{hooks::ExitKind::Orderly, 0}}));
    // The package downloader's destroyed flag shows that closing tore it down before the exit.
    EXPECT_TRUE(engine.downloaders.at(launcher.update().packageDownloader().id).destroyed) << "the clean-up ran";
}

}  // namespace
}  // namespace vd::test
