// The player program as it ships, killed once its start has brought back the
// saved download list: the list and its resume files are still there for the
// next start, which shows the same tasks again.
#include "common/gbk.h"
#include "common/ini.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/module_child.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RealPlayerList, AKilledPlayerKeepsTheListItsStartBroughtBack) {
    DevServerProcess server;
    ASSERT_TRUE(server.running()) << server.error() << server.log();
    TempDir dir;
    const fs::path software = fs::path(dir.path()) / "software", center = software / "center", data = center / "Data";
    fs::create_directories(data);
    const std::string player = (center / "岚川VEdodor").string();
    fs::copy_file(VEDODOR_PLAYER_PROGRAM, player);
    copyModulesBeside(VEDODOR_PLAYER_PROGRAM, center.string());
    const std::string settingsFile = dir.file("settings.conf"), log = dir.file("programs.log");
    writeAll(settingsFile, "server.host = 127.0.0.1\nserver.port = " + std::to_string(server.tcpPort()) +
                               "\nserver.web_port = " + std::to_string(server.webPort()) +
                               "\nupdate.page_url = " + server.webBase() + "/uptxt.html" +
                               "\nupdate.fallback_page_url = " + server.webBase() + "/uptxt_utf8.html\n");
    // In the launcher's place a stand-in that the player's settings name as the one that started it.
    const std::string launcher = (software / "岚川VEdodor").string();
    fs::copy_file("/bin/sleep", launcher);

    const std::string list = *gbk::fromUtf8(
        "[1]\r\n下载地址=http://127.0.0.1:1/a.mp3\r\n对象信息=5\r\n下载状态=1\r\n保存路径=/tmp/"
        "\r\n文件名称=夜曲.mp3\r\n"
        "文件大小=5000000\r\n已下大小=1000\r\n下载进度=0.02%\r\n已用时间=7\r\n"
        "[2]\r\n下载地址=http://127.0.0.1:1/b.mp3\r\n对象信息=6\r\n下载状态=4\r\n保存路径=/tmp/\r\n文件名称=b.mp3\r\n"
        "文件大小=4\r\n已下大小=0\r\n下载进度=100%\r\n已用时间=3\r\n[列表总数]\r\n任务总数=2\r\n");
    writeAll((data / "edown.ini").string(), list);
    writeAll((data / "5").string(), "resume state of 5");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        fs::remove(data / "hwnd");
        ChildProgram stand({launcher, "600"}, software.string(), {}, log);
        ASSERT_GT(stand.id(), 0);
        ini::writeText((center / "配置.ini").string(), "系统", "sn", std::to_string(stand.id()));
        ChildProgram run({player}, center.string(),
                         {"VEDODOR_SETTINGS=" + settingsFile, "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"},
                         log);
        ASSERT_GT(run.id(), 0);
        // The information centre writes "hwnd" once its creation has loaded the list.
        run.waitUntil([&] { return fs::exists(data / "hwnd"); }, 60s);
        const bool created = fs::exists(data / "hwnd");
        run.end();
        stand.end();
        ASSERT_TRUE(created) << "the information centre was never created\n" << run.said();
        EXPECT_TRUE(readAll((data / "edown.ini").string()) == list) << "the list read at start is still there";
        EXPECT_EQ(readAll((data / "5").string()), "resume state of 5");
    }
}

}  // namespace
}  // namespace vd::test
