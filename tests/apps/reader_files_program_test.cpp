// The programs as they ship, started over names that hold no file they can
// read: the first chart album's cached cover, the settings file. Neither aborts
// nor hangs nor takes in a device: a cover that is no file counts as none, and
// a settings file that cannot be read is said once, with the defaults used.
// Each case ends with status 0 or runs with a loop that answers. A song that is
// a FIFO fails to play like any unplayable file, holding no worker.
#include "common/gbk.h"
#include "common/settings.h"
#include "platform/crypto/data_cipher.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/player_install.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Program { Launcher, Player };

struct NoFileCase {
    const char* name;
    Program program;
    // Puts the thing at its name: the cover's, or the settings file's.
    std::function<void(const fs::path& name)> make;
    bool settingsFile;  // it stands at the settings file's name, else at the first cover's
};

void PrintTo(const NoFileCase& c, std::ostream* os) { *os << c.name; }

void makeFolder(const fs::path& name) { fs::create_directory(name); }
void makeFifo(const fs::path& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); }
void makeZeroLink(const fs::path& name) { fs::create_symlink("/dev/zero", name); }

// A cover of the chart that only the filling of the lists stores, after the
// first album's: once it is there, the first cover has been read.
bool lastCoverStored(const fs::path& pictures) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(pictures, ignored))
        if (entry.path().filename().string().starts_with("8fm.")) return true;
    return false;
}

class ReaderFilesProgram : public SharedServerSuite<::testing::TestWithParam<NoFileCase>> {};

TEST_P(ReaderFilesProgram, NeitherAbortsNorHangsAndItsLoopGoesOn) {
    const NoFileCase& c = GetParam();
    ASSERT_TRUE(server_->running()) << server_->error() << server_->log();
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no display";
    PlayerInstall install;
    const fs::path program = c.program == Program::Launcher ? install.launcher : install.player;
    if (c.program == Program::Launcher) fs::copy_file(VEDODOR_LAUNCHER_PROGRAM, program);
    else {
        install.placePlayer(VEDODOR_PLAYER_PROGRAM);
        install.startStandIn(install.launcher);  // the launcher that started it
    }
    const fs::path pictures = install.center / "picture";
    fs::create_directories(pictures);

    fs::path settingsFile = install.dir.file("settings.conf");
    if (c.settingsFile) c.make(settingsFile);
    else {
        writeAll(settingsFile.string(), "ui.answer_boxes = 1\n" + serverSettings(*server_) +
                                            "update.page_url = " + server_->webBase() + "/uptxt.html\n");
        c.make(pictures / "1fm.jpg");
    }

    std::vector<std::string> environment = display.environment();
    environment.insert(environment.end(), {"VEDODOR_SETTINGS=" + settingsFile.string(), "SDL_AUDIODRIVER=dummy"});
    ChildProgram run({program.string()}, program.parent_path().string(), environment, install.dir.file("program.log"));
    ASSERT_GT(run.id(), 0);

    if (c.settingsFile) {
        // With every default, it may end at once with a message, or wait with a box up.
        const std::string loop = display.waitForWorkingLoop(run, 120s, PrivateDisplay::Windows::Any);
        if (!loop.empty()) EXPECT_TRUE(run.endedWithStatusZero()) << loop;
        const std::string said = run.said();
        const std::string told = "设置文件" + settingsFile.string() + "未能读取：不是普通文件，各项设置取默认值\n";
        const auto at = said.find(told);
        EXPECT_NE(at, std::string::npos) << said;
        if (at != std::string::npos) EXPECT_EQ(said.find(told, at + 1), std::string::npos) << "said once\n" << said;
    } else {
        run.waitUntil([&] { return lastCoverStored(pictures); }, 120s);
        EXPECT_TRUE(lastCoverStored(pictures)) << "the chart's covers were never read\n" << run.said();
        EXPECT_EQ(display.waitForWorkingLoop(run, 60s), "");
    }
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(run.said().find(report), std::string::npos) << run.said();
}

INSTANTIATE_TEST_SUITE_P(
    NoFileToRead, ReaderFilesProgram,
    ::testing::Values(NoFileCase{"CoverIsAFolder", Program::Player, makeFolder, false},
                      NoFileCase{"CoverIsALinkToDevZero", Program::Player, makeZeroLink, false},
                      NoFileCase{"CoverIsAFifo", Program::Player, makeFifo, false},
                      NoFileCase{"PlayerSettingsFileIsAFifo", Program::Player, makeFifo, true},
                      NoFileCase{"PlayerSettingsFileIsAFolder", Program::Player, makeFolder, true},
                      NoFileCase{"PlayerSettingsFileIsALinkToDevZero", Program::Player, makeZeroLink, true},
                      NoFileCase{"LauncherSettingsFileIsAFifo", Program::Launcher, makeFifo, true},
                      NoFileCase{"LauncherSettingsFileIsAFolder", Program::Launcher, makeFolder, true},
                      NoFileCase{"LauncherSettingsFileIsALinkToDevZero", Program::Launcher, makeZeroLink, true}),
    [](const ::testing::TestParamInfo<NoFileCase>& info) { return std::string(info.param.name); });

class SongFileProgram : public SharedServerSuite<::testing::Test> {};

TEST_F(SongFileProgram, ASongThatIsAFifoIsOpenedWithoutWaitingAndTheLoopGoesOn) {
    ASSERT_TRUE(server_->running()) << server_->error() << server_->log();
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no display";
    PlayerInstall install;
    install.placePlayer(VEDODOR_PLAYER_PROGRAM);
    install.startStandIn(install.launcher);
    const fs::path song = fs::path(install.dir.path()) / "song.mp3";
    makeFifo(song);
    writeAll((install.center / "music.dll").string(),
             *crypto::encryptData(*gbk::fromUtf8("|song|01:00|||" + song.string() + "\r\n"),
                                  settings::text("playlist.key")));
    const std::string settingsFile = install.dir.file("settings.conf");
    writeAll(settingsFile, "ui.answer_boxes = 1\n" + serverSettings(*server_) +
                               "update.page_url = " + server_->webBase() + "/uptxt.html\n");
    // Told when the song's file is closed again: a worker that waits in its open never closes it.
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, song.c_str(), IN_CLOSE_NOWRITE), 0);

    std::vector<std::string> environment = display.environment();
    environment.insert(environment.end(), {"VEDODOR_SETTINGS=" + settingsFile, "SDL_AUDIODRIVER=dummy"});
    ChildProgram run({install.player.string()}, install.center.string(), environment, install.dir.file("program.log"));
    ASSERT_GT(run.id(), 0);
    ASSERT_EQ(display.waitForWorkingLoop(run, 120s), "");
    // On the tab "我的DJ", the playlist's first entry, clicked, plays.
    const unsigned long main = display.mainWindowOf(run);
    ASSERT_TRUE(display.click(main, 235, 211));
    ASSERT_TRUE(display.click(main, 110, 258));
    pollfd closed{watch, POLLIN, 0};
    const bool opened = ::poll(&closed, 1, 60000) == 1;
    ::close(watch);
    EXPECT_TRUE(opened) << "the song's file was never closed again\n" << run.said();
    EXPECT_EQ(display.waitForWorkingLoop(run, 60s), "");
    EXPECT_TRUE(fs::is_fifo(song));
    for (const char* report : {"Sanitizer", "runtime error:"})
        EXPECT_EQ(run.said().find(report), std::string::npos) << run.said();
}

}  // namespace
}  // namespace vd::test
