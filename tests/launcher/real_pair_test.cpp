// The two programs as they ship, against the stand-in server: the launcher,
// started in a software folder whose player is older than the one the server
// publishes, installs the published package, starts the player, and the
// player ends the launcher.
#include "common/ini.h"
#include "common/paths.h"
#include "platform/http/http_get.h"
#include "platform/process/file_version.h"
#include "platform/process/process.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/spawn_in.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool samePath(const std::string& a, const std::string& b) {
    std::error_code ignored;
    return !a.empty() && fs::weakly_canonical(a, ignored) == fs::weakly_canonical(b, ignored);
}

TEST(RealPair, TheLauncherInstallsThePublishedPlayerWhichEndsTheLauncher) {
    DevServerProcess server({.packagesDir = VEDODOR_PACKAGES_DIR});
    ASSERT_TRUE(server.running()) << server.error() << server.log();
    // The fallback copy of the page names the same version, in UTF-8.
    EXPECT_NE(http::get(server.webBase() + "/uptxt_utf8.html").find("最新版本【" VEDODOR_VERSION "】"), std::string::npos);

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
    const std::string log = dir.file("programs.log");
    const pid_t launcherId = spawnIn({launcher}, software.string(),
                                     {"VEDODOR_SETTINGS=" + settingsFile, "QT_QPA_PLATFORM=offscreen",
                                      "SDL_AUDIODRIVER=dummy"},
                                     log);
    ASSERT_GT(launcherId, 0);

    // The player ends the launcher once it runs.
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (::waitpid(launcherId, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(launcherId, SIGKILL);
            ::waitpid(launcherId, &status, 0);
            FAIL() << "the launcher was not ended; the programs said:\n" << readAll(log);
        }
        std::this_thread::sleep_for(50ms);
    }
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

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status << "\n" << readAll(log);
    EXPECT_EQ(ini::readInt(settings, "系统", "sn"), launcherId) << "the launcher's own id";
    EXPECT_EQ(process::fileVersion(player), VEDODOR_VERSION) << "the published package is installed";
    ASSERT_GT(playerId, 0) << readAll(log);
    EXPECT_TRUE(samePath(process::executableOf(playerId), player)) << "the installed player runs\n" << readAll(log);
    EXPECT_TRUE(fs::is_regular_file(software / "岚川VEdodor")) << "the launcher stays: its version is the page's";

    // A second start while the player runs is refused without touching "sn".
    // (Its message box waits for a user, so it is ended here once the box is up.)
    const std::string sn = ini::readText(settings, "系统", "sn");
    const pid_t second = spawnIn({launcher}, software.string(),
                                 {"VEDODOR_SETTINGS=" + settingsFile, "QT_QPA_PLATFORM=offscreen"}, log);
    ASSERT_GT(second, 0);
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << "it waits at its message";
    EXPECT_EQ(ini::readText(settings, "系统", "sn"), sn);
    ::kill(second, SIGKILL);
    ::waitpid(second, &status, 0);
}

}  // namespace
}  // namespace vd::test
