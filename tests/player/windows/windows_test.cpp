/*
 * Checks nine window types the same way: each is built, its caption, size and caption flag are
 * compared with expected values, then it is loaded, shown and saved as a PNG screenshot in a
 * temporary folder. The test confirms a loaded window stays hidden until show(), and that the
 * screenshot matches the window's width. The screenshot's height also includes a caption strip
 * when the window has a caption.
 */
#include "player/windows/windows.h"
#include "platform/ui/qt/screenshot.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/temp_dir.h"

#include <QImage>

namespace vd {
namespace {

using Frames = ui::test::QtFixture;

// W must be default-constructible and offer the caption, size, load, show and visibility members
// used below.
template <typename W>
void checkFrame(const std::string& folder, const std::string& file, const std::string& caption, int width, int height) {
    W window;
    EXPECT_EQ(window.caption(), caption);
    EXPECT_EQ(window.width(), width);
    EXPECT_EQ(window.height(), height);
    EXPECT_EQ(window.hasCaption(), !caption.empty());
    ui::test::ViewGuard view(window);
    window.load();
    EXPECT_FALSE(window.visible()) << "loaded hidden";
    window.show();
    // Runs pending Qt events a few rounds so the shown window has been processed before the
    // screenshot is taken.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    std::string path = folder + "/" + file;
    ASSERT_TRUE(ui::saveScreenshot(window, path));
    QImage shot(QString::fromStdString(path), "PNG");
    EXPECT_EQ(shot.width(), width) << file;
    // Expected height: MainWindow gives 603 + kScreenshotCaptionHeight, while NoticeWindow, with
    // an empty caption, gives exactly 177.
    EXPECT_EQ(shot.height(), height + (caption.empty() ? 0 : ui::kScreenshotCaptionHeight)) << file;
}

TEST_F(Frames, TheNineWindowsLoadHiddenShowAndRender) {
    test::TempDir dir;
    // Bare frames before any set-up: checked here, not kept beside the shots of real states.
    std::string folder = dir.path();
    checkFrame<MainWindow>(folder, "main_window.png", "岚川DJ音乐-播放器", 978, 603);
    checkFrame<AlbumWindow>(folder, "album_window.png", "专辑", 556, 430);
    checkFrame<InfoCenterWindow>(folder, "info_center_window.png", "信息中心", 371, 414);
    checkFrame<NoticeWindow>(folder, "notice_window.png", "", 320, 177);
    checkFrame<RandomAlbumChartWindow>(folder, "random_album_chart_window.png", "专辑随机榜", 241, 352);
    checkFrame<NewDownloadWindow>(folder, "new_download_window.png", "DJ音乐下载", 534, 200);
    checkFrame<SearchResultsWindow>(folder, "search_results_window.png", "霁风DJ音乐搜索结果", 338, 435);
    checkFrame<LauncherUpdateWindow>(folder, "launcher_update_window.png", "完善更新程序", 355, 18);
    checkFrame<TrayPopupWindow>(folder, "tray_popup_window.png", "", 155, 171);
}

}  // namespace
}  // namespace vd
