// The download manager over the real engine and a local server, as a person
// uses it: the dialog makes the task, it pauses, the player is quit through
// the tray and started again, and the task finishes into its folder.
#include "platform/http/curl_download_engine.h"
#include "tests/downloads/downloads_fixture.h"
#include "tests/platform/http/engine_fixture.h"
#include "tests/platform/http/foreign_target.h"

#include <csignal>
#include <sys/resource.h>

namespace vd::test {
namespace {

using downloads::kFinished;
using downloads::kPaused;
using downloads::kRunning;

class EndToEnd : public DownloadsFixtureOf<http::CurlDownloadEngine> {
protected:
    bool pumpUntil(const std::function<bool()>& done) { return loop.pumpUntil(done, std::chrono::seconds(20)); }
    DownloadServer server;
};

TEST_F(EndToEnd, ABoughtSongPausesSurvivesARestartAndFinishesIntoItsFolder) {
    std::string body = patternBytes(300000, 21);
    server.serve("/dj/abc.mp3", {.body = body, .holdAt = 100000});
    std::string url = server.url("/dj/abc.mp3") + "&12,200,7";
    module->infoCenter().setDriveRoots({dir.path()});
    // What the purchase hands over.
    player->state().currentUser.update([&](UserRecord& u) {
        u.streamToken = "&12,200,7";
        u.downloadUrl = url;
        u.nextDownloadTitle = "夜曲";
        u.downloadFolder = folder() + "歌曲";
    });
    ui::setClipboardText(url);
    dialog().show();
    EXPECT_EQ(dialog().编辑框_文件名称.text(), "夜曲.mp3");
    dialog().按钮_立即下载.click();
    ASSERT_EQ(tasks().size(), 1u);
    const std::string song = folder() + "歌曲/夜曲.mp3";

    ASSERT_TRUE(pumpUntil([&] { return list().cellText(1, 2) == "292KB"; }));
    ASSERT_TRUE(server.waitForHold());
    info().show();
    ASSERT_TRUE(pumpUntil([&] {
        loop.advance(1000);
        return list().cellText(1, 3) == "33.33%";
    }));
    list().clickCell(1, 1);
    info().图形按钮_暂停.click();
    EXPECT_EQ(tasks()[0].下载状态, kPaused);
    EXPECT_EQ(std::filesystem::file_size(song + ".tmp"), 100000u);

    windows->trayPopupWindow.load();
    EXPECT_THROW(windows->trayPopupWindow.列表框EX1.choose(2), hooks::ProcessExit);  // "退出"
    server.release();
    startPlayer();
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_EQ(row(1)[2], "33.33%");

    list().clickCell(1, 1);
    info().图形按钮_开始.click();
    EXPECT_EQ(tasks()[0].下载状态, kRunning);
    ASSERT_TRUE(pumpUntil([&] { return tasks()[0].下载状态 == kFinished; }));
    EXPECT_EQ(row(1)[2], "100%");
    EXPECT_TRUE(readAll(song) == body) << "the file differs from the source";
    EXPECT_FALSE(std::filesystem::exists(song + ".tmp"));
    EXPECT_NE(server.requests().back().find("Range: bytes=100000-"), std::string::npos) << "it went on";
}

// A file that cannot take more bytes stops the transfer: the task shows as
// paused and the list's tip says why, until the task runs again. The process's
// bound on a file's size answers the engine's write with "file too large", as a
// full disk answers it with "no space left".
TEST_F(EndToEnd, ADownloadStoppedByItsFileSaysWhy) {
    std::string body = patternBytes(100000, 5);
    server.serve("/dj/full.mp3", {.body = body});
    struct sigaction ignore {
    }, saved{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &saved);
    rlimit bound{}, unbounded{};
    ::getrlimit(RLIMIT_FSIZE, &unbounded);
    bound = unbounded;
    bound.rlim_cur = 40000;  // the list files stay far below it
    ::setrlimit(RLIMIT_FSIZE, &bound);
    manager().createDownloadTask(server.url("/dj/full.mp3"), folder(), "full.mp3");
    bool paused = pumpUntil([&] { return tasks()[0].下载状态 == kPaused; });
    ::setrlimit(RLIMIT_FSIZE, &unbounded);
    ::sigaction(SIGXFSZ, &saved, nullptr);
    ASSERT_TRUE(paused);
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_EQ(list().tip(), "full.mp3：文件过大，下载已暂停");

    list().clickCell(1, 1);
    info().图形按钮_开始.click();
    EXPECT_EQ(list().tip(), "");
    ASSERT_TRUE(pumpUntil([&] { return tasks()[0].下载状态 == kFinished; }));
    EXPECT_TRUE(readAll(folder() + "full.mp3") == body);
    EXPECT_NE(server.requests().back().find("Range: bytes=40000-"), std::string::npos) << "it went on";
}

// A transfer file that is not the task's own stops a new task and a paused
// task's 开始 before a byte behind it changes, and the list's tip names it.
// /dev/full stands behind a link too: it would take no byte, only report the disk full.
TEST_F(EndToEnd, ATransferFileThatIsNotTheTasksOwnStopsTheTaskAndIsNamed) {
    std::string body = patternBytes(100000, 6);
    server.serve("/dj/a.mp3", {.body = body});
    const std::string file = folder() + "a.mp3.tmp";
    auto tipFor = [](FileCause cause) { return "a.mp3：a.mp3.tmp " + std::string(causeText(cause)) + "，下载已暂停"; };
    for (const ForeignCase& c : kForeignCases) {
        SCOPED_TRACE(c.what);
        ForeignTarget foreign(c.kind, file, folder() + "outside");
        manager().createDownloadTask(server.url("/dj/a.mp3"), folder(), "a.mp3");
        ASSERT_TRUE(pumpUntil([&] { return tasks()[0].下载状态 == kPaused; }));
        EXPECT_EQ(list().tip(), tipFor(c.cause));
        EXPECT_TRUE(foreign.untouched());

        // Told again at 开始, with the pause's resume state and without one (as after a lost resume file).
        for (bool keepState : {true, false}) {
            if (!keepState) tasks()[0].resumeState.clear();
            tasks()[0].pauseReason.clear();  // what this 开始 says, not what the last one said
            list().setTip("");
            list().clickCell(1, 1);
            info().图形按钮_开始.click();
            ASSERT_TRUE(pumpUntil([&] { return !list().tip().empty(); }));
            EXPECT_EQ(tasks()[0].下载状态, kPaused);
            EXPECT_EQ(list().tip(), tipFor(c.cause));
            EXPECT_TRUE(foreign.untouched());
        }

        foreign.remove();
        std::filesystem::remove(folder() + "outside");
        list().clickCell(1, 1);
        info().图形按钮_开始.click();
        EXPECT_EQ(list().tip(), "");
        ASSERT_TRUE(pumpUntil([&] { return tasks()[0].下载状态 == kFinished; }));
        EXPECT_TRUE(readAll(folder() + "a.mp3") == body);
        std::filesystem::remove(folder() + "a.mp3");
        desktop.answer(2);  // 否
        info().图形按钮_删除.click();
        ASSERT_TRUE(tasks().empty());
        waitForList();
    }

    std::filesystem::create_symlink("/dev/full", file);
    manager().createDownloadTask(server.url("/dj/a.mp3"), folder(), "a.mp3");
    ASSERT_TRUE(pumpUntil([&] { return tasks()[0].下载状态 == kPaused; }));
    EXPECT_EQ(list().tip(), tipFor(FileCause::NotAFile));
}

}  // namespace
}  // namespace vd::test
