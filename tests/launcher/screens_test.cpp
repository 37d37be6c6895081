// The launcher's window as a person sees it while a newer player downloads,
// written as a PNG file ($VEDODOR_SCREENSHOT_DIR keeps it).
#include "common/gbk.h"
#include "common/settings.h"
#include "launcher/launcher.h"
#include "platform/process/file_version.h"
#include "tests/downloads/stub_engine.h"
#include "tests/platform/ui_qt/screens_fixture.h"
#include "tests/support/download_server.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <filesystem>

namespace vd {
namespace {

class LauncherScreens : public ui::test::ScreensFixture {
protected:
    LauncherScreens() { std::filesystem::create_directories(center); }
    // Undoes what a test left behind: a package downloader the stub engine still holds, the
    // orderly-end hook and any setting changed with settings::set, so the next test starts from
    // defaults.
    ~LauncherScreens() override {
        if (launcher.update().packageDownloader().id != 0)
            engine.destroyDownloader(launcher.update().packageDownloader());
        hooks::setOrderlyEnd(nullptr);
        settings::resetToDefaults();
    }

    // Members are built in declaration order: dir comes first so software and center can use its
    // path, and window and engine come before the launcher that is given them.
    test::TempDir dir;
    std::filesystem::path software = std::filesystem::path(dir.path()) / "software";
    std::filesystem::path center = software / "center";
    launcher::UpdaterWindow window;
    ui::test::ViewGuard view{window};
    test::StubEngine engine;
    launcher::Launcher launcher{
        window, engine, {software.string(), [](const std::string&, const std::string&) { return 0; }}};
};

TEST_F(LauncherScreens, TheUpdateMidDownloadShowsItsNumbers) {
    test::writeAll((center / "岚川VEdodor").string(), "old player" + process::versionMarker("1.0.0.1"));
    test::DownloadServer server;
    server.serve(
        "/uptxt.html",
        {*gbk::fromUtf8("<pre>更新说明【1. 修复了播放列表偶尔丢失的问题；2. 专辑窗口载入更快；3. 搜索建议更准确】\n"
                        "最新版本【1.0.0.2】\n下载地址2【http://127.0.0.1:1/packages/岚川VEdodor.zip】\n"
                        "updata版本【1.0.0.1】\nupdata地址【http://127.0.0.1:1/岚川VEdodor2.zip】</pre>")});
    settings::set("update.page_url", server.url("/uptxt.html"));
    launcher.start();
    runSpawned();
    int id = launcher.update().packageDownloader().id;
    ASSERT_EQ(engine.downloaders.at(id).starts, 1);
    engine.raise(id, 3, 23552000);
    settle();
    engine.downloaders.at(id).bytes = 8478720;
    engine.downloaders.at(id).speed = 358400;
    window.时钟1.tick();
    shoot(window, "launcher_update_downloading.png");
    // Taking 23552000 as the size, 8478720 bytes is a share of 0.36, shown as 36%; the 15073280
    // bytes left at 358400 bytes per second take about 42.06 seconds, shown as 42.
    EXPECT_EQ(window.标签进度.text(), "36%  ");
    EXPECT_EQ(window.标签剩余时间.text(), "剩余时间：42秒");
    // The notes wrap inside their box rather than run off its right edge.
    auto* notes = qobject_cast<QPlainTextEdit*>(ui::widgetOf(window.编辑框更新说明));
    ASSERT_NE(notes, nullptr);
    EXPECT_GE(notes->document()->firstBlock().layout()->lineCount(), 2);
    EXPECT_TRUE(notes->isReadOnly());
}

}  // namespace
}  // namespace vd
