/*
 * Drives the player's shell windows headlessly. It covers the close question, the tray icon and
 * tray panel, the satellite windows, the notice fade, the information centre's day and night look,
 * and a few main-window controls. The Shell fixture builds a player with one RecordingModule,
 * binds it, loads four windows and shows the main window. Box answers are queued on the scripted
 * desktop ahead of each action. An ending shows up as a thrown ProcessExit plus an entry in exits.
 */
#include "tests/player/shell/player_fixture.h"
#include "tests/player/shell/recording_module.h"

namespace vd::test {
namespace {

struct Shell : PlayerFixture {
    Shell() {
        // Set before bind so that the module hands the player a top-up callback that counts its
        // calls.
        module.onBind = [this](PlayerCore&, ModuleCalls& calls) { calls.showTopUpPanel = [this] { ++topUps; }; };
        // Replaces the player the base fixture built, so that this player is the one carrying the
        // module.
        makePlayer({.modules = {&module}});
        player->bind();
        for (ui::Window* w : std::initializer_list<ui::Window*>{&windows->mainWindow, &windows->trayPopupWindow,
                                                                &windows->noticeWindow, &windows->infoCenterWindow})
            w->load();
        windows->mainWindow.show();
        // A non-zero interval lets the tests tell a stopped spectrum timer (0) from a restored one
        // (40).
        windows->mainWindow.时钟画频谱.setInterval(40);
        loop.pump();
    }
    RecordingModule module;
    int topUps = 0;
};

TEST_F(Shell, TheCloseQuestionMinimisesEndsOrLeavesTheWindow) {
    MainWindow& main = windows->mainWindow;
    // The song name is set so that the tray tip has something to show after minimising.
    player->transport().currentSong.update([](SongRecord& s) { s.f3 = "夜色霓虹"; });

    desktop.answer(0);  // the box closed without a button
    main.requestClose();
    EXPECT_TRUE(main.visible());
    EXPECT_FALSE(main.hasTrayIcon());
    EXPECT_EQ(desktop.boxes().back().text, "是否最小化 VEdodor 畅享无限音乐快感？");
    EXPECT_EQ(desktop.boxes().back().buttons, (std::vector<std::string>{"最小化", "关闭"}));

    // Answer 1 minimises to the tray. The window is hidden, leaves the taskbar, stops the spectrum
    // timer, and gets a tray icon whose tip names the song.
    desktop.answer(1);
    main.requestClose();
    EXPECT_FALSE(main.destroyed()) << "the close is always refused";
    EXPECT_FALSE(main.visible());
    EXPECT_FALSE(main.onTaskbar());
    EXPECT_EQ(main.state(), ui::WindowState::Minimised);
    EXPECT_EQ(main.时钟画频谱.interval(), 0u);
    EXPECT_TRUE(main.hasTrayIcon());
    EXPECT_EQ(main.trayTip(), "VEdodor\r\n正在播放：夜色霓虹");

    // Answer 2 removes the tray icon and then ends the process at once with code 0.
    desktop.answer(2);
    EXPECT_THROW(main.requestClose(), hooks::ProcessExit);
    EXPECT_FALSE(main.hasTrayIcon());
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], std::make_pair(hooks::ExitKind::Immediate, 0));
}

TEST_F(Shell, DeactivatingOnlyHidesAMinimisedWindow) {
    MainWindow& main = windows->mainWindow;
    main.deactivate();
    EXPECT_TRUE(main.visible());
    // After minimising, the window is hidden and a tray icon appears, which does not happen for
    // the deactivate call above.
    main.userMinimised();  // minimising deactivates
    EXPECT_FALSE(main.visible());
    EXPECT_TRUE(main.hasTrayIcon());
}

TEST_F(Shell, TrayOperationsAndThePanel) {
    MainWindow& main = windows->mainWindow;
    TrayPopupWindow& panel = windows->trayPopupWindow;
    main.userMinimised();

    // Tray event 3 opens the panel at the pointer, and a pump then fills in its items.
    desktop.setMouse({900, 700});
    main.trayEvent(3);
    EXPECT_TRUE(panel.visible());
    EXPECT_EQ(panel.left(), 900);
    EXPECT_EQ(panel.top(), 700 - 171) << "the panel's bottom-left corner is at the pointer";
    loop.pump();
    EXPECT_EQ(panel.列表框EX1.itemText(1), "登陆");
    EXPECT_EQ(panel.列表框EX1.itemText(2), "退出");
    panel.loseFocus();
    EXPECT_FALSE(panel.visible());

    // Near the screen's edges the panel stays whole on the screen (1280 x 800 here).
    struct Corner {
        ui::Point mouse;
        int left;
        int top;
    };
    // The panel is 155 by 171. At (1265, 795) its left would overflow 1280, so it is clamped to
    // 1125, and its top is 624. At (1279, 60) the top would go negative, so it becomes 0. At (-5,
    // 900) the left is clamped to 0 and the top to 629.
    const Corner corners[] = {
        {{1265, 795}, 1280 - 155, 795 - 171}, {{1279, 60}, 1280 - 155, 0}, {{-5, 900}, 0, 800 - 171}};
    for (const Corner& c : corners) {
        desktop.setMouse(c.mouse);
        main.trayEvent(3);
        EXPECT_EQ(panel.left(), c.left) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(panel.top(), c.top) << c.mouse.x << "," << c.mouse.y;
    }
    panel.loseFocus();

    main.trayEvent(7);  // unknown operations do nothing
    EXPECT_FALSE(main.visible());
    // Event 2 restores the window to normal, puts it back on the taskbar, restarts the spectrum
    // timer at 40 and removes the tray icon.
    main.trayEvent(2);
    EXPECT_TRUE(main.visible());
    EXPECT_TRUE(main.onTaskbar());
    EXPECT_EQ(main.state(), ui::WindowState::Normal);
    EXPECT_EQ(main.时钟画频谱.interval(), 40u);
    EXPECT_FALSE(main.hasTrayIcon());
}

TEST_F(Shell, PanelItemsOpenTheAccountOrEnd) {
    MainWindow& main = windows->mainWindow;
    TrayPopupWindow& panel = windows->trayPopupWindow;

    main.userMinimised();
    panel.列表框EX1.choose(1);  // logged out: the login panel
    EXPECT_TRUE(main.visible());
    EXPECT_FALSE(main.hasTrayIcon());
    EXPECT_TRUE(main.画板登录.visible());
    main.图片框头像.click();
    EXPECT_FALSE(main.画板登录.visible()) << "the avatar toggles the login panel";
    EXPECT_TRUE(main.外形框穿透.passThrough());

    // The login is set directly on the state. The panel is shown and pumped again so that item 1
    // picks up the account name.
    player->state().loggedIn = true;
    player->state().currentUser.update([](UserRecord& u) { u.account = "dj阿明"; });
    panel.show();
    loop.pump();
    EXPECT_EQ(panel.列表框EX1.itemText(1), "dj阿明");
    main.userMinimised();
    panel.列表框EX1.choose(1);  // logged in: the information centre
    EXPECT_TRUE(windows->infoCenterWindow.visible());
    // While the information centre is open, the overlay stops letting clicks pass through. That is
    // why the next click lands on it.
    EXPECT_FALSE(main.外形框穿透.passThrough());

    // With the centre open from the avatar, a click anywhere lands on the overlay and closes it.
    main.外形框穿透.click();
    EXPECT_FALSE(windows->infoCenterWindow.visible());
    EXPECT_FALSE(main.列表框显示搜索.visible());
    EXPECT_TRUE(main.外形框穿透.passThrough());

    // A tray icon is put back first, so the check afterwards shows that ending removes it.
    main.setTrayIcon(ui::Picture(), "x");
    EXPECT_THROW(panel.列表框EX1.choose(2), hooks::ProcessExit);
    EXPECT_FALSE(main.hasTrayIcon());
    EXPECT_EQ(exits.size(), 1u);
}

TEST_F(Shell, ClosingASatellitePanelOnlyHidesIt) {
    for (ui::Window* panel :
         std::initializer_list<ui::Window*>{&windows->infoCenterWindow, &windows->randomAlbumChartWindow}) {
        panel->show();
        panel->requestClose();
        EXPECT_FALSE(panel->destroyed()) << panel->caption();
        EXPECT_FALSE(panel->visible()) << panel->caption();
    }
    EXPECT_TRUE(exits.empty());
}

TEST_F(Shell, SatellitesDockAtFixedOffsets) {
    windows->launcherUpdateWindow.destroy();  // gone: skipped
    // Each satellite docks at a fixed offset from the main window; for example, the information
    // centre sits 645 right and 112 down.
    windows->mainWindow.userMoved(100, 100);
    struct Case {
        ui::Window* window;
        int left;
        int top;
    };
    const Case cases[] = {
        {&windows->infoCenterWindow, 745, 212},
        {&windows->searchResultsWindow, 720, 248},
        {&windows->albumWindow, 430, 215},
        {&windows->randomAlbumChartWindow, 180, 294},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.window->left(), c.left) << c.window->caption();
        EXPECT_EQ(c.window->top(), c.top) << c.window->caption();
    }
    EXPECT_EQ(windows->launcherUpdateWindow.left(), 0);
}

TEST_F(Shell, TheNoticeSitsBottomRightAndFadesIn51Steps) {
    NoticeWindow& notice = windows->noticeWindow;
    // The 320 by 177 notice sits 10 pixels from the right edge and 40 from the bottom of the 1280
    // by 800 screen.
    EXPECT_EQ(notice.left(), 1280 - 320 - 10);
    EXPECT_EQ(notice.top(), 800 - 177 - 40);

    notice.setAlpha(255);
    notice.show();
    notice.图形按钮1.click();
    loop.pump();
    EXPECT_TRUE(notice.visible()) << "the fade runs on the loop; the click returns at once";
    // The first pump takes alpha from 255 to 254. Each of the next 50 milliseconds takes off 5,
    // reaching 4, and the step after that hides the notice.
    EXPECT_EQ(notice.alpha(), 254);
    loop.advance(50);
    EXPECT_EQ(notice.alpha(), 4) << "one step a millisecond";
    EXPECT_TRUE(notice.visible());
    loop.advance(1);
    EXPECT_FALSE(notice.visible());
}

TEST_F(Shell, TheInformationCentreShowsDayOrNight) {
    InfoCenterWindow& info = windows->infoCenterWindow;
    player->state().currentUser.update([](UserRecord& u) { u.playCount = 12; });
    player->state().onlineMinutesText.set("00:05:00");
    struct Case {
        int hour;
        int minute;
        bool day;
    };
    // The cases sit on both sides of each boundary, so day runs from 7:00 through 17:59.
    const Case cases[] = {{6, 59, false}, {7, 0, true}, {17, 59, true}, {18, 0, false}};
    for (const Case& c : cases) {
        clock.setLocal(DateTime{2026, 12, 12, c.hour, c.minute, 0});
        info.hide();
        // The window is hidden and shown again so that it picks up the new clock time.
        info.show();
        loop.pump();
        EXPECT_EQ(info.透明温馨提示.colour(), c.day ? ui::rgb(0, 0, 0) : ui::rgb(255, 255, 255))
            << c.hour << ":" << c.minute;
        ui::Colour sky = info.画板天气.pixel(0, 0);
        EXPECT_EQ(ui::blueOf(sky) > 200, c.day) << c.hour << ":" << c.minute;
    }
    EXPECT_EQ(info.时钟更新进度.interval(), 1000u);
    EXPECT_EQ(info.透明成功试听.text(), "12");
    EXPECT_EQ(info.透明成功在线.text(), "00:05:00");

    // The button hides the centre and asks the module for the top-up panel, which is counted in
    // topUps.
    info.图形按钮1.click();
    EXPECT_FALSE(info.visible());
    EXPECT_EQ(topUps, 1);
}

TEST_F(Shell, FrameControls) {
    MainWindow& main = windows->mainWindow;
    desktop.setMouse({300, 320});
    main.超级按钮EX1.click();
    ASSERT_EQ(desktop.menus().size(), 1u);
    EXPECT_EQ(desktop.menus()[0].menu, "右键");
    // Both menu choices end in a box: first the open-files dialog, then the save message. Exactly
    // two boxes must appear.
    main.右键.choose(1);  // the file dialog, cancelled
    main.右键.choose(2);  // a save that says so
    auto boxes = desktop.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::OpenFiles);
    EXPECT_EQ(boxes[0].title, "批量打开音乐文件");
    EXPECT_EQ(boxes[1].text, "保存播放列表成功");

    QImage normal = main.按钮打开.picture().image();
    // Hovering swaps the open button's picture, and leaving restores exactly the original image.
    main.按钮打开.mouseEnter();
    EXPECT_NE(main.按钮打开.picture().image(), normal);
    main.按钮打开.mouseLeave();
    EXPECT_EQ(main.按钮打开.picture().image(), normal);

    auto& tree = main.树形列表框歌曲专辑;
    tree.addColumn({});
    tree.addGroupRow();
    // An event on a row sets two of its flags. A second event clears the first flag and sets
    // another.
    tree.rowEvent(1, 1);
    EXPECT_TRUE(tree.flag(1, 1));
    EXPECT_TRUE(tree.flag(1, 2));
    tree.rowEvent(1, 2);
    EXPECT_FALSE(tree.flag(1, 1));
    EXPECT_TRUE(tree.flag(1, 3));
}

}  // namespace
}  // namespace vd::test
