/*
 * Checks that saveScreenshot writes a window's picture as a PNG file. A window with a caption is
 * written with a bar of kScreenshotCaptionHeight above its client area, and a blue label's text
 * shows where the label sits. A window without a caption is written at its own size. An unwritable
 * path, or a window whose view is detached, gives false.
 */
#include "platform/ui/qt/screenshot.h"
#include "platform/ui/controls.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/temp_dir.h"

#include <QImage>

namespace vd::ui::test {
namespace {

using ScreenshotTest = QtFixture;

TEST_F(ScreenshotTest, WindowWithCaptionIsWrittenAsPngWithItsCaptionBar) {
    vd::test::TempDir dir;
    Window window(WindowSpec{"岚川DJ音乐-播放器", Rect{50, 50, 978, 603}});
    Label label(window, "透明标签歌标题", Rect{20, 20, 300, 30}, "正在播放：夜色霓虹 DJ 串烧");
    label.setColour(rgb(0, 0, 160));
    ViewGuard view(window);
    window.show();
    settle();

    std::string file = dir.file("main.png");
    ASSERT_TRUE(saveScreenshot(window, file));
    QImage shot(QString::fromStdString(file), "PNG");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(978, 603 + kScreenshotCaptionHeight));
    // Something was drawn where the label's text is.
    QImage labelArea = shot.copy(20, kScreenshotCaptionHeight + 20, 300, 30);
    bool inked = false;
    for (int y = 0; y < labelArea.height() && !inked; ++y)
        for (int x = 0; x < labelArea.width() && !inked; ++x)
            inked = qBlue(labelArea.pixel(x, y)) > qRed(labelArea.pixel(x, y)) + 60;
    EXPECT_TRUE(inked);
}

TEST_F(ScreenshotTest, WindowWithoutCaptionIsItsOwnSizeAndNoViewMeansNoFile) {
    vd::test::TempDir dir;
    Window panel(WindowSpec{"", Rect{0, 0, 155, 171}, false});
    {
        ViewGuard view(panel);
        ASSERT_TRUE(saveScreenshot(panel, dir.file("panel.png")));
        EXPECT_EQ(QImage(QString::fromStdString(dir.file("panel.png"))).size(), QSize(155, 171));
        EXPECT_FALSE(saveScreenshot(panel, dir.file("no/such/folder.png")));
    }
    // Once the ViewGuard has detached the view there is nothing to grab, so saving fails.
    EXPECT_FALSE(saveScreenshot(panel, dir.file("detached.png")));
}

}  // namespace
}  // namespace vd::ui::test
