// The player program as it ships, with a saved download list in its folder
// "Data": killed once its start has brought the list back, the list and its
// resume files are still there for the next start; and names in "Data" that
// hold no file, or too large a one, neither stop nor hold up its start.
#include "common/gbk.h"
#include "tests/support/child_program.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/player_install.h"
#include "tests/support/private_display.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace vd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kList = *gbk::fromUtf8(
    "[1]\r\n下载地址=http://127.0.0.1:1/a.mp3\r\n对象信息=5\r\n下载状态=1\r\n保存路径=/tmp/"
    "\r\n文件名称=夜曲.mp3\r\n"
    "文件大小=5000000\r\n已下大小=1000\r\n下载进度=0.02%\r\n已用时间=7\r\n"
    "[2]\r\n下载地址=http://127.0.0.1:1/b.mp3\r\n对象信息=6\r\n下载状态=4\r\n保存路径=/tmp/\r\n文件名称=b.mp3\r\n"
    "文件大小=4\r\n已下大小=0\r\n下载进度=100%\r\n已用时间=3\r\n[列表总数]\r\n任务总数=2\r\n");

class RealPlayerList : public ::testing::Test {
protected:
    RealPlayerList() {
        fs::create_directories(data);
        install.placePlayer(VEDODOR_PLAYER_PROGRAM);
    }

    // The settings file with the server's addresses and `more` lines.
    void writeSettings(const std::string& more = {}) {
        writeAll(settingsFile, serverSettings(server) + "update.page_url = " + server.webBase() + "/uptxt.html" +
                                   "\nupdate.fallback_page_url = " + server.webBase() + "/uptxt_utf8.html\n" + more);
    }

    // Starts the player, waits until its main window shows and its loop answers,
    // and ends it. Empty when the player got there, with its information centre
    // created (it writes "hwnd" once the list is loaded); otherwise what went wrong.
    std::string startAndEnd() {
        fs::remove(data / "hwnd");
        // In the launcher's place a stand-in that the player's settings name as the one that started it.
        ChildProgram& stand = install.startStandIn(install.launcher);
        if (stand.id() <= 0) return "the stand-in did not start";
        std::vector<std::string> environment = display.environment();
        environment.insert(environment.end(), {"VEDODOR_SETTINGS=" + settingsFile, "SDL_AUDIODRIVER=dummy"});
        ChildProgram run({install.player.string()}, install.center.string(), environment, log);
        if (run.id() <= 0) return "the player did not start";
        // Its main window shows once the start is through, and its loop answers.
        const std::string loop = display.waitForWorkingLoop(run, 60s);
        const bool created = fs::exists(data / "hwnd");
        run.end();
        stand.end();
        if (!loop.empty()) return loop;
        if (!created) return "the information centre was never created\n" + run.said();
        return {};
    }

    DevServerProcess server;
    PrivateDisplay display;
    PlayerInstall install;
    const fs::path data = install.center / "Data";
    const std::string settingsFile = install.dir.file("settings.conf"), log = install.dir.file("programs.log");
};

TEST_F(RealPlayerList, AKilledPlayerKeepsTheListItsStartBroughtBack) {
    ASSERT_TRUE(server.running()) << server.error() << server.log();
    writeSettings();
    writeAll((data / "edown.ini").string(), kList);
    writeAll((data / "5").string(), "resume state of 5");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const std::string failed = startAndEnd();
        ASSERT_EQ(failed, "");
        EXPECT_TRUE(readAll((data / "edown.ini").string()) == kList) << "the list read at start is still there";
        EXPECT_EQ(readAll((data / "5").string()), "resume state of 5");
    }
}

TEST_F(RealPlayerList, NamesThatHoldNoFileOrTooLargeAFileNeitherStopNorHoldUpTheStart) {
    ASSERT_TRUE(server.running()) << server.error() << server.log();
    const std::string list = (data / "edown.ini").string(), resume = (data / "5").string();
    auto fifo = [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; };
    auto folder = [](const std::string& path) { return fs::create_directory(path); };
    struct Case {
        const char* what;
        std::string settings;
        std::function<bool()> place;  // puts the thing in place, with the list where it is a file
        std::function<bool()> stands;
    };
    const Case cases[] = {
        {"a resume file that is a folder", "",
         [&] {
             writeAll(list, kList);
             return folder(resume);
         },
         [&] { return fs::is_directory(resume); }},
        {"a resume file that is a FIFO", "",
         [&] {
             writeAll(list, kList);
             return fifo(resume);
         },
         [&] { return fs::is_fifo(resume); }},
        {"a resume file beyond its bound", "files.resume_max_bytes = 8\n",
         [&] {
             writeAll(list, kList);
             writeAll(resume, "resume state of 5");
             return true;
         },
         [&] { return readAll(resume) == "resume state of 5"; }},
        {"a list file that is a folder", "", [&] { return folder(list); }, [&] { return fs::is_directory(list); }},
        {"a list file that is a FIFO", "", [&] { return fifo(list); }, [&] { return fs::is_fifo(list); }},
        {"a list file beyond its bound", "files.download_list_max_bytes = 64\n",
         [&] {
             writeAll(list, kList);
             return true;
         },
         [&] { return readAll(list) == kList; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::create_directories(data);
        writeSettings(c.settings);
        ASSERT_TRUE(c.place());
        EXPECT_EQ(startAndEnd(), "");
        EXPECT_TRUE(c.stands()) << "it is still there, as it was";
    }
}

}  // namespace
}  // namespace vd::test
