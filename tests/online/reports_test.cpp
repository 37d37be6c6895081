/*
 * Tests the online reports: a heartbeat frame on a timer, the notice window filled from a server
 * reply, and the online-time report sent at the orderly end before the link disconnects. The end
 * report reads the server time from a page on server.web_port, adds the hours since
 * startServerTime to the user's online hours, and sends a "时长" frame. Work handed off the UI
 * thread waits in spawned until runSpawned runs it. SlowClockPage uses real threads to show that
 * the end blocks for the report, no longer than online.end_report_wait_ms, and hides every window
 * first.
 */
#include "online/reports/reports.h"
#include "common/settings.h"
#include "platform/ui/qt/view_factory.h"
#include "platform/ui/qt/window_view.h"
#include "tests/online/online_fixture.h"
#include "tests/support/http_test_server.h"

#include <memory>
#include <thread>

namespace vd::test {
namespace {

using Reports = OnlineFixture;

TEST_F(Reports, AHeartbeatEveryThirtySeconds) {
    // At a 30000 ms interval, 29999 ms send nothing, one more millisecond sends the first
    // heartbeat, and another 30000 ms send the second.
    main().时钟心跳.setInterval(30000);
    loop.advance(29999);
    EXPECT_TRUE(link.frames().empty());
    loop.advance(1);
    loop.advance(30000);
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{textFrame("心跳"), textFrame("心跳")}));
    // With sends off every send fails, yet no message box may follow.
    link.sends = false;
    loop.advance(30000);  // a failed heartbeat is not noticed
    EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(Reports, ANoticeShowsItsTextsOpaqueEachTime) {
    NoticeWindow& notice = windows->noticeWindow;
    // Alpha 40 is set beforehand, so showing the notice must put it back to 255.
    notice.setAlpha(40);
    link.replyText("公告|停机维护|今晚十点");
    EXPECT_TRUE(notice.visible());
    EXPECT_EQ(notice.alpha(), 255);
    EXPECT_EQ(notice.透明标签标题.text(), "停机维护");
    link.replyText("公告|第二条|新内容");
    EXPECT_EQ(notice.透明标签内容.text(), "新内容");
}

TEST_F(Reports, TheOrderlyEndReportsTheOnlineTimeOfALoggedInUserAndDisconnects) {
    // The page answers with the time text. 11:15 minus the 10:00 start is 1.25 hours, and 12.5 +
    // 1.25 gives the 13.75 reported.
    HttpTestServer clock("2026-12-12 11:15:00");
    settings::set("server.web_port", std::to_string(clock.port()));
    player->state().startServerTime.set(DateTime{2026, 12, 12, 10, 0, 0});
    player->state().currentUser.update([](UserRecord& u) {
        u.userId = "42";
        u.onlineHours = "12.5";
    });

    std::size_t from = spawned.size();
    online.shutDown();  // not logged in: nothing is reported
    runSpawned(from);
    EXPECT_TRUE(link.frames().empty());
    EXPECT_TRUE(link.disconnected);

    // The clock page is read off the UI thread, and the disconnect waits for the report.
    link.disconnected = false;
    player->state().loggedIn = true;
    from = spawned.size();
    online.shutDown();
    EXPECT_TRUE(link.frames().empty()) << "the UI thread does not wait for the clock page";
    EXPECT_FALSE(link.disconnected);
    // Exactly one task is handed off; it reads the page, sends the report and then disconnects.
    ASSERT_EQ(spawned.size(), from + 1);
    runSpawned(from);
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"时长", "42", "13.75"})}));
    EXPECT_TRUE(link.disconnected);
    settings::resetToDefaults();
}

// The process ends right after the orderly end, so the end waits for the report,
// however slow the clock page, but no longer than its bound.
struct SlowClockPage : Reports {
    SlowClockPage() {
        // Spawned work runs on real threads, so shutDownMainWindow truly blocks until the report
        // finishes.
        useRealThreads();
        player->state().startServerTime.set(DateTime{2026, 12, 12, 10, 0, 0});
        player->state().currentUser.update([](UserRecord& u) {
            u.userId = "42";
            u.onlineHours = "12.5";
        });
        player->state().loggedIn = true;
    }
    ~SlowClockPage() override { settings::resetToDefaults(); }
};

TEST_F(SlowClockPage, TheEndWaitsForAReportWhoseClockPageAnswersAfterMoreThanASecond) {
    // Held mode keeps each answer until release(); the helper thread waits for the first request,
    // then holds it for 1200 ms.
    HttpTestServer clock("2026-12-12 11:15:00", HttpTestServer::Mode::Held);
    settings::set("server.web_port", std::to_string(clock.port()));
    std::thread answer([&] {
        while (clock.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        clock.release();
    });
    // This call returns only after the report, which is why the frames are checked before any
    // join.
    player->shutDownMainWindow();
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"时长", "42", "13.75"})}));
    EXPECT_TRUE(link.disconnected);
    answer.join();
}

TEST_F(SlowClockPage, AClockPageThatNeverAnswersHoldsTheEndOnlyForItsBound) {
    // A silent server never answers; the unique_ptr lets the test destroy it partway through.
    auto clock = std::make_unique<HttpTestServer>("", HttpTestServer::Mode::Silent);
    settings::set("server.web_port", std::to_string(clock->port()));
    settings::set("online.end_report_wait_ms", "200");
    player->shutDownMainWindow();
    EXPECT_FALSE(link.disconnected) << "the end went on while the report still waited for the page";
    // Destroying the server makes the pending read fail; joinThreads waits for the report thread
    // to give up and disconnect.
    clock.reset();  // the page fails now: no report, then the disconnect
    joinThreads();
    EXPECT_TRUE(link.frames().empty());
    EXPECT_TRUE(link.disconnected);
}

// The end waits for the report on the UI thread, so a window still on the
// screen then would stay there frozen: every window leaves first.
TEST_F(SlowClockPage, NoWindowStaysOnTheScreenWhileTheEndWaitsForTheReport) {
    HttpTestServer clock("2026-12-12 11:15:00", HttpTestServer::Mode::Held);
    settings::set("server.web_port", std::to_string(clock.port()));
    // Every window gets a Qt view, so its widget's isVisible reflects the screen; Detach removes
    // the views at scope end, even when an ASSERT returns early.
    const std::vector<ui::Window*> all = ui::allWindows();
    for (ui::Window* w : all) ui::attachView(*w);
    struct Detach {
        const std::vector<ui::Window*>& all;
        ~Detach() {
            for (ui::Window* w : all) ui::detachView(*w);
        }
    } detach{all};
    auto frame = [](ui::Window* w) { return dynamic_cast<ui::QtWindowView&>(*w->view()).widget(); };
    MainWindow& owner = main();
    owner.load();
    owner.show();
    // Both satellites are loaded with the main window as their owner.
    for (ui::Window* satellite :
         std::initializer_list<ui::Window*>{&windows->albumWindow, &windows->searchResultsWindow}) {
        satellite->load(&owner);
        satellite->show();
    }
    loop.pump();
    ASSERT_TRUE(frame(&windows->albumWindow)->isVisible());
    ASSERT_TRUE(frame(&windows->searchResultsWindow)->isVisible());

    std::vector<std::string> onScreen;  // while the clock page is held
    // Looks at the windows while the clock page is held, that is while the end is waiting, and
    // only then releases the page.
    std::thread answer([&] {
        while (clock.requests() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (ui::Window* w : all)
            if (frame(w)->isVisible()) onScreen.push_back(w->caption());
        clock.release();
    });
    // destroy runs onDestroy, which starts the orderly end.
    owner.onDestroy = [&] { player->shutDownMainWindow(); };
    owner.destroy();  // the orderly end
    answer.join();
    EXPECT_TRUE(onScreen.empty()) << onScreen.size() << " window(s) on the screen, the first \""
                                  << (onScreen.empty() ? "" : onScreen[0]) << "\"";
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"时长", "42", "13.75"})}));
}

}  // namespace
}  // namespace vd::test
