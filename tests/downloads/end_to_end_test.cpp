// The download manager over the real engine and a local server, as a person
// uses it: the dialog makes the task, it pauses, the player is quit through
// the tray and started again, and the task finishes into its folder.
#include "platform/http/curl_download_engine.h"
#include "tests/downloads/downloads_fixture.h"
#include "tests/platform/http/engine_fixture.h"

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

// A disk that fills stops the transfer: the task shows as paused and the list's
// tip says why, until the task runs again. /dev/full answers every write with
// "no space left on device", and the engine's write reaches it through the name
// of the task's transfer file.
TEST_F(EndToEnd, ADownloadStoppedByAFullDiskSaysWhy) {
    std::string body = patternBytes(100000, 5);
    server.serve("/dj/full.mp3", {.body = body});
    std::filesystem::create_symlink("/dev/full", folder() + "full.mp3.tmp");
    manager().createDownloadTask(server.url("/dj/full.mp3"), folder(), "full.mp3");
    ASSERT_TRUE(pumpUntil([&] { return tasks()[0].下载状态 == kPaused; }));
    EXPECT_EQ(picture(1), kPaused);
    EXPECT_EQ(list().tip(), "full.mp3：磁盘空间不足，下载已暂停");

    std::filesystem::remove(folder() + "full.mp3.tmp");
    list().clickCell(1, 1);
    info().图形按钮_开始.click();
    EXPECT_EQ(list().tip(), "");
    ASSERT_TRUE(pumpUntil([&] { return tasks()[0].下载状态 == kFinished; }));
    EXPECT_TRUE(readAll(folder() + "full.mp3") == body);
}

}  // namespace
}  // namespace vd::test
