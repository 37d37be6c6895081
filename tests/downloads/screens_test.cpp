// The information centre's download area and the download dialog as a person
// sees them, written as PNG files ($VEDODOR_SCREENSHOT_DIR keeps them).
#include "downloads/download_manager.h"
#include "downloads/downloads_module.h"
#include "platform/ui/qt/screenshot.h"
#include "player/shell/player.h"
#include "tests/downloads/stub_engine.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/temp_dir.h"

#include <QImage>

#include <cstdlib>

namespace vd {
namespace {

class DownloadScreens : public ui::test::QtFixture {
protected:
    DownloadScreens() {
        const char* keep = std::getenv("VEDODOR_SCREENSHOT_DIR");
        folder = keep && *keep ? keep : dir.path();
        for (ui::Window* w : ui::allWindows()) ui::attachView(*w);
        player.state.runDirectory = dir.path();
        player.bind();
        for (ui::Window* w : {static_cast<ui::Window*>(&windows.infoCenterWindow), static_cast<ui::Window*>(&windows.newDownloadWindow)})
            w->load(&windows.mainWindow);
    }
    ~DownloadScreens() override {
        for (ui::Window* w : ui::allWindows()) ui::detachView(*w);
    }
    QImage shoot(ui::Window& window, const std::string& file) {
        window.show();
        settle();
        std::string path = folder + "/" + file;
        EXPECT_TRUE(ui::saveScreenshot(window, path)) << file;
        return QImage(QString::fromStdString(path), "PNG");
    }

    test::TempDir dir;
    std::string folder;
    test::StubEngine engine;
    downloads::DownloadsModule module{engine, dir.path() + "/Data"};
    PlayerWindows windows;
    Player player{windows, PlayerSetup{.modules = {&module}}};
};

TEST_F(DownloadScreens, TheTaskListAndTheDialogShowTheirParts) {
    downloads::DownloadManager& manager = module.manager();
    for (const char* name : {"夜色霓虹 DJ版.mp3", "慢摇串烧 2026.mp3", "舞曲.mp3"})
        manager.createDownloadTask(std::string("http://127.0.0.1/") + name, dir.path() + "/", name);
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
    QImage info = shoot(windows.infoCenterWindow, "downloads_info_center.png");
    EXPECT_FALSE(info.isNull());
    EXPECT_EQ(list.cellText(1, 3), "50.00%");

    windows.newDownloadWindow.show();
    QImage dialog = shoot(windows.newDownloadWindow, "downloads_new_download_dialog.png");
    EXPECT_FALSE(dialog.isNull());
    for (ui::Button* b : {&windows.infoCenterWindow.图形按钮_新建, &windows.infoCenterWindow.图形按钮_目录})
        EXPECT_FALSE(b->picture().empty()) << b->name();
}

}  // namespace
}  // namespace vd
