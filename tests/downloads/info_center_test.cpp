/*
 * Checks the information centre over the stub engine: what its creation leaves on disk, the
 * log-out through its exit panel, the album button's resizing, and the online-minutes text its
 * timer keeps. Each answer is queued with desktop.answer before the click that asks the question.
 */
#include "common/ini.h"
#include "player/artwork.h"
#include "tests/downloads/downloads_fixture.h"

namespace vd::test {
namespace {

using InfoCentre = DownloadsFixture;

// Creation starts the engine once, makes the Data folder and writes the window's id into
// Data/hwnd; the drive roots include the root filesystem.
TEST_F(InfoCentre, CreationStartsTheEngineAndWritesTheWindowHandle) {
    EXPECT_EQ(engine.engineStarts, 1);
    EXPECT_TRUE(std::filesystem::is_directory(data()));
    EXPECT_EQ(readAll(data() + "/hwnd"), std::to_string(info().id()));
    const auto& roots = module->infoCenter().driveRoots();
    EXPECT_NE(std::find(roots.begin(), roots.end(), "/"), roots.end()) << "the mounted filesystems";
    EXPECT_TRUE(tasks().empty());
}

TEST_F(InfoCentre, LoggingOutAsksThenShowsTheLoggedOutViewsAndLeavesDownloadsAlone) {
    MainWindow& main = windows->mainWindow;
    player->state().loggedIn = true;
    player->state().currentUser.update([](UserRecord& u) { u.account = "dj阿明"; });
    main.标签注册.setVisible(false);
    main.标签登录.setVisible(false);
    main.标签注册信息.setText("帐号：dj阿明");
    main.图片框头像.setPicture(artwork::avatar(true));
    ini::writeText(player->settingsFile(), "个人信息", "自动", "1");
    manager().createDownloadTask("http://h/a.mp3", folder(), "a.mp3");
    info().show();
    dialog().show();

    // Answer 1 is 取消: the user stays logged in, the centre stays visible and the online module's
    // clear is not called.
    desktop.answer(1);  // 取消
    info().画板退出.click();
    EXPECT_EQ(desktop.boxes().back().text, "尊敬的 dj阿明 确定要退出吗？");
    EXPECT_EQ(desktop.boxes().back().title, "温馨提示：");
    EXPECT_EQ(desktop.boxes().back().buttons, (std::vector<std::string>{"取消", "确认"}));
    EXPECT_TRUE(player->state().loggedIn.load());
    EXPECT_TRUE(info().visible());
    EXPECT_EQ(userListsCleared, 0);

    // 确认 logs out: the main window's labels and avatar reset, both download windows hide, the user
    // lists clear once, and the auto-login setting reads back empty rather than as the missing
    // default, while the download is never stopped.
    desktop.answer(2);  // 确认
    info().画板退出.click();
    EXPECT_FALSE(player->state().loggedIn.load());
    EXPECT_TRUE(main.标签注册.visible());
    EXPECT_TRUE(main.标签登录.visible());
    EXPECT_EQ(main.标签注册信息.text(), "");
    EXPECT_TRUE(main.图片框头像.picture().image() == artwork::avatar(false).image());
    EXPECT_FALSE(info().visible());
    EXPECT_FALSE(dialog().visible());
    EXPECT_EQ(userListsCleared, 1) << "the online module empties its lists";
    EXPECT_EQ(ini::readText(player->settingsFile(), "个人信息", "自动", "missing"), "");
    EXPECT_EQ(player->state().currentUser.get().account, "dj阿明") << "the record keeps its fields";
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_EQ(engine.downloaders.at(tasks()[0].downloader.id).stops, 0) << "downloads go on";
}

TEST_F(InfoCentre, TheAlbumButtonWidensAndNarrowsBesideTheMainWindow) {
    windows->mainWindow.move(100, 100);
    // The button widens the window from 371 to 763 and moves its left edge from 745 to 410,
    // keeping top and height; a second click restores the rect.
    info().setRect({745, 212, 371, 414});
    info().按钮专辑管理.click();
    EXPECT_EQ(info().rect(), (ui::Rect{410, 212, 763, 414}));
    EXPECT_EQ(info().按钮专辑管理.caption(), "收缩");
    info().按钮专辑管理.click();
    EXPECT_EQ(info().rect(), (ui::Rect{745, 212, 371, 414}));
    EXPECT_EQ(info().按钮专辑管理.caption(), "专辑创建");
}

TEST_F(InfoCentre, OnlineMinutesCountTenthsFromStartUp) {
    struct Case {
        long long seconds;
        const char* text;
    };
    // Seconds become minutes rounded to the nearest tenth, half up, with no trailing zero: 3 s is
    // 0.05 min, giving 0.1; 2 s gives 0; 3597 s is 59.95, giving 60.
    for (Case c : {Case{0, "0"}, {2, "0"}, {3, "0.1"}, {90, "1.5"}, {120, "2"}, {3597, "60"}, {3600, "60"}})
        EXPECT_EQ(downloads::onlineMinutesTextOf(c.seconds), c.text) << c.seconds;

    info().时钟在线时长.setInterval(1000);  // as the start-up sets it
    // 90000 ms of ticks make 90 s, or 1.5 minutes; 30000 more make 120 s, shown as 2.
    loop.advance(90000);
    EXPECT_EQ(player->state().onlineMinutesText.get(), "1.5");
    loop.advance(30000);
    EXPECT_EQ(player->state().onlineMinutesText.get(), "2");
    info().show();
    EXPECT_EQ(info().透明成功在线.text(), "2");
}

}  // namespace
}  // namespace vd::test
