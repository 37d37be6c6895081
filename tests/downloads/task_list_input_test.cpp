// A person's keys and typing in the download area and the download dialog,
// through the Qt widgets: the model may be right while the window is wrong.
#include "downloads/download_manager.h"
#include "downloads/info_center.h"
#include "tests/downloads/download_area_on_qt.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

namespace vd {
namespace {

using DownloadInput = test::DownloadAreaOnQt<ui::test::QtFixture>;

TEST_F(DownloadInput, TheArrowKeysMoveTheSelectionAndTheToolbarFollows) {
    InfoCenterWindow& info = windows.infoCenterWindow;
    downloads::DownloadManager& manager = module.manager();
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
        manager.createDownloadTask(std::string("http://127.0.0.1/") + name, dir.path() + "/", name);
    info.show();
    settle();
    ui::ListView& list = info.超级列表框1;
    auto* table = qobject_cast<QTableWidget*>(ui::widgetOf(list));
    ASSERT_TRUE(table);
    // Pausing only the first task lets the toolbar tell the rows apart: 开始 is enabled for the
    // paused one and not for the running ones.
    list.clickCell(1, 1);
    info.图形按钮_暂停.click();  // the first paused, the others running
    settle();
    ASSERT_TRUE(info.图形按钮_开始.enabled());

    // The key clicks reach the table only while it has the focus.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    settle();
    EXPECT_EQ(list.selection(), 2);
    EXPECT_FALSE(info.图形按钮_开始.enabled()) << "the toolbar is the second task's";
    EXPECT_TRUE(info.图形按钮_暂停.enabled());

    // The next refresh keeps the row the keys chose.
    list.setCellText(1, 6, "00:00:09");
    settle();
    // currentRow counts from 0 and selection from 1, so both name the second task.
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(list.selection(), 2);

    QTest::keyClick(table, Qt::Key_Up);
    settle();
    EXPECT_EQ(list.selection(), 1);
    EXPECT_TRUE(info.图形按钮_开始.enabled());
    // Row 1 is task 0, the paused one, so this click should set it running.
    info.图形按钮_开始.click();
    EXPECT_EQ(manager.downloadTasks()[0].下载状态, downloads::kRunning) << "开始 acts on the row the keys chose";
}

TEST_F(DownloadInput, TypingAFolderChecksItAndTheFileNameTakesTheFocus) {
    // Only paths under the test folder count as drives, so a folder outside it is refused.
    module.infoCenter().setDriveRoots({dir.path()});
    player.state().currentUser.update([](UserRecord& u) { u.downloadUrl = "http://127.0.0.1/a.mp3"; });
    NewDownloadWindow& w = windows.newDownloadWindow;
    int focusAsked = w.编辑框_文件名称.focusRequests();
    w.show();
    settle();
    // Showing the dialog asks once for the focus on the file name box, and the Qt widget really
    // takes it.
    EXPECT_EQ(w.编辑框_文件名称.focusRequests(), focusAsked + 1);
    EXPECT_TRUE(ui::widgetOf(w.编辑框_文件名称)->hasFocus());

    auto* combo = qobject_cast<QComboBox*>(ui::widgetOf(w.组合框_储存路径));
    ASSERT_TRUE(combo && combo->lineEdit());
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), "/elsewhere/");
    settle();
    EXPECT_EQ(w.标签_磁盘空间.text(), "非法路径！");

    combo->lineEdit()->clear();
    // The doubled slash is typed on purpose: the box's text comes back with one, and a path under
    // a known root shows its disk space.
    QTest::keyClicks(combo->lineEdit(), QString::fromStdString(dir.path() + "//music"));
    settle();
    EXPECT_EQ(w.组合框_储存路径.text(), dir.path() + "/music");
    EXPECT_TRUE(w.标签_磁盘空间.text().starts_with("磁盘总空间：")) << w.标签_磁盘空间.text();
}

}  // namespace
}  // namespace vd
