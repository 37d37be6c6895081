// The information centre's download area, the download dialog and the
// launcher's refresh strip as a person sees them, written as PNG files
// ($VEDODOR_SCREENSHOT_DIR keeps them).
#include "common/gbk.h"
#include "common/settings.h"
#include "downloads/download_list_file.h"
#include "downloads/download_manager.h"
#include "downloads/launcher_refresh/launcher_refresh.h"
#include "platform/process/file_version.h"
#include "tests/downloads/download_area_on_qt.h"
#include "tests/platform/ui_qt/screens_fixture.h"
#include "tests/support/download_server.h"

#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <filesystem>

namespace vd {
namespace {

using DownloadScreens = test::DownloadAreaOnQt<ui::test::ScreensFixture>;

TEST_F(DownloadScreens, TheTaskListAndTheDialogShowTheirParts) {
    downloads::DownloadManager& manager = module.manager();
    for (const char* name : {"夜色霓虹 DJ版.mp3", "慢摇串烧 2026.mp3", "舞曲.mp3"})
        manager.createDownloadTask(std::string("http://127.0.0.1/") + name, dir.path() + "/", name);
    ASSERT_TRUE(waitFor([&] { return module.listFile().written(); }));  // the transfers start
    auto& tasks = manager.downloadTasks();
    for (auto& t : tasks) engine.raise(t.downloader.id, 3, 5000000);
    settle();
    engine.downloaders.at(tasks[0].downloader.id).bytes = 2500000;
    engine.downloaders.at(tasks[0].downloader.id).speed = 121000;
    ui::ListView& list = windows.infoCenterWindow.超级列表框1;
    list.clickCell(2, 1);
    windows.infoCenterWindow.图形按钮_暂停.click();
    windows.infoCenterWindow.show();
    windows.infoCenterWindow.时钟更新进度.tick();
    list.clickCell(1, 1);
    shoot(windows.infoCenterWindow, "downloads_info_center.png");
    EXPECT_EQ(list.cellText(1, 3), "50.00%");

    windows.newDownloadWindow.show();
    shoot(windows.newDownloadWindow, "downloads_new_download_dialog.png");
    for (ui::Button* b : {&windows.infoCenterWindow.图形按钮_新建, &windows.infoCenterWindow.图形按钮_目录})
        EXPECT_FALSE(b->picture().empty()) << b->name();
}

TEST_F(DownloadScreens, EveryTaskStateTheFilledDialogAndTheLauncherStrip) {
    // One task in each state: running, paused, finished, and one still waiting for its size.
    downloads::DownloadManager& manager = module.manager();
    const char* names[] = {"Electro House Nonstop Megamix 2026 (Extended Mix).mp3", "慢摇串烧 2026 夜店包房版.mp3",
                           "舞曲.mp3", "中文DJ 伤感情歌串烧.mp3"};
    for (const char* name : names)
        manager.createDownloadTask(std::string("http://127.0.0.1/") + name, dir.path() + "/", name);
    ASSERT_TRUE(waitFor([&] { return module.listFile().written(); }));  // the transfers start
    auto& tasks = manager.downloadTasks();
    for (std::size_t i = 0; i < 3; ++i)
        engine.raise(tasks[i].downloader.id, 3, 5000000 + 1234567 * static_cast<int>(i));
    settle();
    engine.downloaders.at(tasks[0].downloader.id).bytes = 1750000;
    engine.downloaders.at(tasks[0].downloader.id).speed = 245000;
    engine.downloaders.at(tasks[1].downloader.id).bytes = 4100000;
    test::writeAll(tasks[2].transferFile(), std::string(7469134, 'x'));
    engine.raise(tasks[2].downloader.id, 4, 7469134);
    ui::ListView& list = windows.infoCenterWindow.超级列表框1;
    InfoCenterWindow& info = windows.infoCenterWindow;
    info.show();
    info.时钟更新进度.tick();
    list.clickCell(2, 1);
    info.图形按钮_暂停.click();
    for (int i = 0; i < 3; ++i) info.时钟更新进度.tick();
    list.clickCell(1, 1);
    shoot(info, "downloads_info_center_task_states.png");
    EXPECT_EQ(list.cellText(3, 3), "100%");
    // The columns fill the list's width exactly: no scroll bar, and the numbers read whole.
    auto* table = qobject_cast<QTableWidget*>(ui::widgetOf(list));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
    // Each side's text margin, and the grid line that the cell gives up.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) +
                        (table->showGrid() ? 1 : 0);
    for (int column = 2; column <= 6; ++column)
        EXPECT_LE(table->fontMetrics().horizontalAdvance(QString::fromStdString(list.cellText(1, column))) + margins,
                  table->columnWidth(column - 1))
            << list.cellText(1, column);

    // The dialog with an address typed in: the name taken from it, the folder and its free space.
    NewDownloadWindow& dialog = windows.newDownloadWindow;
    dialog.show();
    dialog.编辑框_下载地址.focusIn();
    dialog.编辑框_下载地址.userTyped("http://127.0.0.1:6875/songs/夜色霓虹 DJ版.mp3");
    dialog.编辑框_下载地址.focusOut();
    shoot(dialog, "downloads_new_download_dialog_filled.png");

    // The launcher's refresh strip half-way through its package.
    test::DownloadServer server;
    server.serve(
        "/uptxt.html",
        {*gbk::fromUtf8("更新说明【说明】最新版本【9.9】下载地址2【http://h/岚川VEdodor.zip】\nupdata版本【1.0.0.9】"
                        "updata地址【http://127.0.0.1:1/packages/岚川VEdodor2.zip】")});
    settings::set("update.page_url", server.url("/uptxt.html"));
    test::writeAll((center.parent_path() / "岚川VEdodor").string(), "old launcher" + process::versionMarker("1.0.0.8"));
    dropSpawned();
    windows.launcherUpdateWindow.load(&windows.mainWindow);
    runSpawned();
    int id = refresh.refresh().launcherDownloader().id;
    refreshEngine.raise(id, 3, 1572864);
    settle();
    refreshEngine.downloaders.at(id).bytes = 786432;
    refreshEngine.downloaders.at(id).speed = 153600;
    windows.launcherUpdateWindow.时钟1.tick();
    shoot(windows.launcherUpdateWindow, "downloads_launcher_refresh_strip.png");
    EXPECT_EQ(windows.launcherUpdateWindow.标签进度.text(), "更新update程序 50%  ");
}

}  // namespace
}  // namespace vd
