// The two programs as they ship, against the stand-in server: the launcher,
// started in a software folder whose player is older than the one the server
// publishes, installs the published package, starts the player, and the
// player ends the launcher.
#include "common/ini.h"
#include "common/paths.h"
#include "platform/http/http_get.h"
#include "platform/process/file_version.h"
#include "platform/process/process.h"
#include "tests/platform/zip/refuse_links.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool samePath(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return !a.empty() && fs::weakly_canonical(a, ignored) == fs::weakly_canonical(b, ignored);
}

// `refused`: the software folder makes no hard links (a USB stick's FAT or exFAT), for both programs.
void installAndRun(bool refused) {
    DevServerProcess server({.packagesDir = VEDODOR_PACKAGES_DIR});
    ASSERT_TRUE(server.running()) << server.error() << server.log();
    // The fallback copy of the page names the same version, in UTF-8.
    EXPECT_NE(http::get(server.webBase() + "/uptxt_utf8.html").find("最新版本【" VEDODOR_VERSION "】"),
              std::string::npos);

    TempDir dir;
    const fs::path software = fs::path(dir.path()) / "software", center = software / "center";
    fs::create_directories(center);
    const std::string launcher = (software / "岚川VEdodor").string(), player = (center / "岚川VEdodor").string();
    fs::copy_file(VEDODOR_LAUNCHER_PROGRAM, launcher);
    // An older player; it is never run.
    writeAll(player, "#!/bin/sh\nexit 3\n" + process::versionMarker("0.9.0.1") + "\n");
    fs::permissions(player, fs::perms::owner_all);
    ASSERT_NE(process::fileVersion(VEDODOR_PLAYER_PROGRAM), "0.9.0.1");

    const std::string settingsFile = dir.file("settings.conf");
    writeAll(settingsFile, "server.host = 127.0.0.1\nserver.port = " + std::to_string(server.tcpPort()) +
                               "\nserver.web_port = " + std::to_string(server.webPort()) +
                               "\nupdate.page_url = " + server.webBase() + "/uptxt.html" +
                               "\nupdate.fallback_page_url = " + server.webBase() + "/uptxt_utf8.html\n");
    std::vector<std::string> environment{"VEDODOR_SETTINGS=" + settingsFile, "QT_QPA_PLATFORM=offscreen",
                                         "SDL_AUDIODRIVER=dummy"};
    if (refused)
        for (const std::string& entry : refusedLinksEnvironment()) environment.push_back(entry);
    ChildProgram launcherRun({launcher}, software.string(), environment, dir.file("programs.log"));
    ASSERT_GT(launcherRun.id(), 0);

    // The player ends the launcher once it runs.
    if (!launcherRun.waitEnd(120s)) FAIL() << "the launcher was not ended; the programs said:\n" << launcherRun.said();
    const std::string settings = (center / "配置.ini").string();
    const int playerId = static_cast<int>(ini::readInt(settings, "系统", "dk"));
    // Whatever happens below, the player does not outlive the test.
    struct EndPlayer {
        int id;
        std::string program;
        ~EndPlayer() {
            if (id > 0 && samePath(process::executableOf(id), program)) process::kill(id);
        }
    } endPlayer{playerId, player};

    EXPECT_TRUE(launcherRun.endedBySignal(SIGKILL)) << launcherRun.howItEnded() << "\n" << launcherRun.said();
    EXPECT_EQ(ini::readInt(settings, "系统", "sn"), launcherRun.id()) << "the launcher's own id";
    EXPECT_EQ(process::fileVersion(player), VEDODOR_VERSION) << "the published package is installed";
    // With the modules the player loads from beside itself.
    for (const char* module : {"libvedodor_media.so", "libvedodor_secret.so", "libvedodor_zip.so"})
        EXPECT_TRUE(fs::is_regular_file(center / module)) << module;
    ASSERT_GT(playerId, 0) << launcherRun.said();
    EXPECT_TRUE(samePath(process::executableOf(playerId), player)) << "the installed player runs\n"
                                                                   << launcherRun.said();
    EXPECT_TRUE(fs::is_regular_file(software / "岚川VEdodor")) << "the launcher stays: its version is the page's";

    // A second start while the player runs is refused without touching "sn": it
    // shows its message (answered here by itself) and ends.
    const std::string sn = ini::readText(settings, "系统", "sn");
    const std::string answering = dir.file("answering.conf");
    writeAll(answering, readAll(settingsFile) + "ui.answer_boxes = 1\n");
    ChildProgram second({launcher}, software.string(), {"VEDODOR_SETTINGS=" + answering, "QT_QPA_PLATFORM=offscreen"},
                        dir.file("second.log"));
    ASSERT_GT(second.id(), 0);
    ASSERT_TRUE(second.waitEnd(60s)) << "it ends after its message\n" << second.said();
    EXPECT_TRUE(second.endedWithStatusZero()) << second.howItEnded() << "\n" << second.said();
    EXPECT_NE(second.said().find("box: 温馨提示：: 岚川VEdodor正在运行！\n"), std::string::npos) << second.said();
    EXPECT_EQ(ini::readText(settings, "系统", "sn"), sn);
}

TEST(RealPair, TheLauncherInstallsThePublishedPlayerWhichEndsTheLauncher) { installAndRun(false); }

TEST(RealPair, WhereHardLinksAreRefusedTheLauncherInstallsThePublishedPlayerAllTheSame) { installAndRun(true); }

}  // namespace
}  // namespace vd::test
