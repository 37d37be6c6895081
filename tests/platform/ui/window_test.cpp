/*
 * Checks a window's life cycle on a headless loop. A close request asks onCloseRequest, and only a
 * true answer destroys and hides the window and drops it from findWindow. Shown events are
 * delivered on the UI thread, and a second show of a shown window fires nothing. User moves, the
 * tray icon, alpha and minimising update the window's state and fire their callbacks.
 */
#include "platform/ui/controls.h"
#include "tests/support/headless_loop.h"

#include <gtest/gtest.h>

namespace {

using namespace vd;

struct Windows : ::testing::Test {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};
};

TEST_F(Windows, ARefusedCloseKeepsTheWindow) {
    ui::Window main(ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}});
    int asked = 0;
    bool destroyed = false;
    main.onCloseRequest = [&] {
        ++asked;
        // Refusing leaves the window loaded, visible and findable, and each request asks again, so
        // two requests count two.
        return false;
    };
    main.onDestroy = [&] { destroyed = true; };
    main.load();
    main.show();
    main.requestClose();
    main.requestClose();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(main.visible());
    EXPECT_EQ(ui::findWindow(main.id()), &main);

    main.onCloseRequest = [] { return true; };
    main.requestClose();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(main.visible());
    EXPECT_EQ(ui::findWindow(main.id()), nullptr) << "a destroyed window is reached through a weak lookup only";
}

TEST_F(Windows, LoadedHiddenAndShownEventsOnTheUiThread) {
    ui::Window info(ui::WindowSpec{"信息中心", {0, 0, 371, 414}});
    std::vector<std::string> events;
    info.onCreate = [&] { events.push_back("create"); };
    info.onShown = [&] { events.push_back("shown"); };
    info.load();
    EXPECT_FALSE(info.visible());
    // Shown from a worker, the onShown event is queued and only runs at the next pump.
    std::thread([&] { info.show(); }).join();
    EXPECT_EQ(events, (std::vector<std::string>{"create"})) << "shown runs on the UI thread";
    loop.pump();
    EXPECT_EQ(events, (std::vector<std::string>{"create", "shown"}));
    info.show();  // already shown: no second event
    loop.pump();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(Windows, FrameStateTrayAndMoves) {
    ui::Window main(ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}});
    int moves = 0;
    main.onMoved = [&] { ++moves; };
    main.userMoved(100, 100);
    EXPECT_EQ(main.left(), 100);
    EXPECT_EQ(moves, 1);

    std::vector<int> operations;
    main.onTrayEvent = [&](int op) { operations.push_back(op); };
    main.setTrayIcon(ui::Picture(), "VEdodor\r\n正在播放：歌");
    EXPECT_TRUE(main.hasTrayIcon());
    EXPECT_EQ(main.trayTip(), "VEdodor\r\n正在播放：歌");
    main.trayEvent(3);
    EXPECT_EQ(operations, (std::vector<int>{3}));
    main.removeTrayIcon();
    EXPECT_FALSE(main.hasTrayIcon());

    // Alpha is clamped to 0 to 255: 300 reads back as 255 and -4 as 0.
    main.setAlpha(300);
    EXPECT_EQ(main.alpha(), 255);
    main.setAlpha(-4);
    EXPECT_EQ(main.alpha(), 0);
    main.userMinimised();
    EXPECT_EQ(main.state(), ui::WindowState::Minimised);
}

}  // namespace
