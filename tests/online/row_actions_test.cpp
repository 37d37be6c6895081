/*
 * Tests what a click on each column of the catalogue lists does: play the row's song, mark an
 * audition, ask the user to log in, offer a purchase, or collect the song into the playlist. It
 * also checks the usage counts these clicks leave for the periodic "统计" report. The fixture binds
 * the lists and feeds two replies: three rows for list 1 and one trend row for list 6. A click is
 * recorded on the UI thread as one spawned task, which click() runs off the UI thread. Any task
 * spawned beyond that one counts as playback.
 */
#include "online/catalogue/row_actions.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/catalogue/usage_counters.h"
#include "tests/online/online_fixture.h"

namespace vd::test {
namespace {

std::string line(int list, int id, const std::string& title) {
    return std::to_string(id) + "|" + std::to_string(list) + "|" + title + "|03:30|a|b|c|http://h/" +
           std::to_string(id) + ".mp3|http://h/" + std::to_string(id) + "a.mp3|8";
}

struct RowActions : OnlineFixture {
    RowActions() {
        online.rows().bindLists();
        link.replyFields({line(1, 1, "同名"), line(1, 2, "同名"), line(1, 3, "第三")});
        link.replyFields({line(6, 10, "走势")});
        player->playlists().bind();
    }
    ui::ListView& list(int k) { return *online.pages().listView(k); }
    // A click as a person makes it: recorded on the UI thread, carried out by the list plays.
    void click(int k, int row, int column) {
        std::size_t from = spawned.size();
        list(k).clickCell(row, column);
        ASSERT_EQ(spawned.size(), from + 1) << "the click only hands the row on";
        runOffUi(spawned[from]);
    }
    // Counts every spawned task, including the one each click hands on.
    std::size_t plays() { return spawned.size(); }
};

TEST_F(RowActions, EachColumnDoesItsOwnThingForTheRowClicked) {
    struct Case {
        int list;
        int column;
        bool loggedIn;
        bool plays;
        bool marksAudition;
        bool asksToLogIn;
        bool offersPurchase;
        bool collects;
    };
    const Case cases[] = {
        {1, 1, false, true, true, false, false, false},  {1, 2, false, true, true, false, false, false},
        {1, 3, false, true, true, false, false, false},  {1, 4, false, false, false, true, false, false},
        {1, 4, true, false, false, false, true, false},  {1, 5, false, false, false, false, false, true},
        {6, 1, false, true, false, false, false, false}, {6, 2, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Login, the panel, the loop mode and the mark are reset in each case so one case cannot
        // affect the next.
        player->state().loggedIn = c.loggedIn;
        main().画板购买提示.setVisible(false);
        player->transport().loopMode = LoopMode::Playlist;
        std::size_t boxes = desktop.boxes().size();
        std::size_t before = plays();
        // List 6 holds only the trend row, song 10; list 1 uses row 2, song 2.
        int row = c.list == 6 ? 1 : 2;
        click(c.list, row, c.column);
        std::string expectTitle = c.list == 6 ? "走势" : "同名";
        EXPECT_EQ(main().透明标签歌标题.text(), expectTitle) << c.list << "/" << c.column;
        // The click's own task is one; only a further task means playback started.
        bool played = plays() > before + 1;
        EXPECT_EQ(played, c.plays) << c.list << "/" << c.column;
        if (c.plays) {
            // The row's own song, not the first one with its title.
            EXPECT_EQ(player->transport().currentSong.get().f0, c.list == 6 ? "10" : "2") << c.column;
        }
        // An audition shows as icon 2 in row 2, column 3 together with the loop mode turned Off.
        EXPECT_EQ(list(1).cellIcon(2, 3) == 2 && player->transport().loopMode.load() == LoopMode::Off, c.marksAudition)
            << c.list << "/" << c.column;
        bool asked = desktop.boxes().size() > boxes && desktop.boxes().back().text == "敬请登录后点击下载，谢谢！";
        EXPECT_EQ(asked, c.asksToLogIn) << c.list << "/" << c.column;
        EXPECT_EQ(main().画板购买提示.visible(), c.offersPurchase) << c.list << "/" << c.column;
        if (c.collects) {
            EXPECT_EQ(player->playlists().playlist.get().back().f0, "2");
        }
        // The mark goes back to icon 1 for the next case.
        list(1).setCellIcon(2, 3, 1);
    }
}

TEST_F(RowActions, MarksMoveWithTheClicksAndCollectingTwiceOnlySetsTheHeart) {
    player->state().loggedIn = true;
    // Clicking row 3 after row 1 returns row 1's mark to 1 and gives row 3 mark 2; column 4 does
    // the same with 3 and 4, and records the title of the last download clicked.
    click(1, 1, 3);
    click(1, 3, 3);
    EXPECT_EQ(list(1).cellIcon(1, 3), 1);
    EXPECT_EQ(list(1).cellIcon(3, 3), 2);
    click(1, 1, 4);
    click(1, 3, 4);
    EXPECT_EQ(list(1).cellIcon(1, 4), 3);
    EXPECT_EQ(list(1).cellIcon(3, 4), 4);
    EXPECT_EQ(player->state().currentUser.get().nextDownloadTitle, "第三");

    click(1, 3, 5);
    EXPECT_EQ(player->playlists().playlist.get().size(), 1u);
    EXPECT_EQ(main().选择夹主.current(), 2) << "the playlist is shown";
    EXPECT_TRUE(std::filesystem::exists(player->playlists().playlistFile())) << "and saved";
    // A second collect adds nothing and only sets the heart, icon 6.
    click(1, 3, 5);
    EXPECT_EQ(player->playlists().playlist.get().size(), 1u);
    EXPECT_EQ(list(1).cellIcon(3, 5), 6);
    // One entry per action and id, each with its count.
    EXPECT_EQ(online.counters().texts(), (std::vector<std::string>{"试听|1|1", "试听|3|1", "收藏|3|1"}));
}

TEST_F(RowActions, ATrendRowPlaysWithoutCountingAnAudition) {
    // Trend rows play without adding any count.
    click(6, 1, 1);
    click(6, 1, 2);
    EXPECT_EQ(player->transport().currentSong.get().f0, "10");
    EXPECT_TRUE(online.counters().texts().empty());
    click(1, 1, 1);
    EXPECT_EQ(online.counters().texts(), (std::vector<std::string>{"试听|1|1"}));
}

TEST_F(RowActions, CountsGoOutEveryTenMinutesAndStayUntilTheyWereSent) {
    // Three auditions of id 3 make one entry with a count of 3.
    for (int i = 0; i < 3; ++i) click(1, 3, 1);
    click(1, 3, 5);
    EXPECT_EQ(online.counters().texts(), (std::vector<std::string>{"试听|3|3", "收藏|3|1"}));

    link.sends = false;
    main().时钟上传统计.setInterval(600000);
    // The first tick fails and the counts are kept. The second sends and clears them, and the
    // third sends a report with no entries.
    loop.advance(600000);
    EXPECT_EQ(online.counters().texts(), (std::vector<std::string>{"试听|3|3", "收藏|3|1"})) << "not sent: kept";
    link.sends = true;
    loop.advance(600000);
    loop.advance(600000);
    EXPECT_EQ(link.frames(),
              (std::vector<FakeLink::Frame>{fieldsFrame({"统计", "试听|3|3", "收藏|3|1"}), fieldsFrame({"统计"})}));
    EXPECT_TRUE(online.counters().texts().empty());
}

TEST(UsageCounters, AnIdTheReportCannotCarryIsNotCounted) {
    online::UsageCounters counters;
    counters.count("试听", "3\xEF\xBF\xBD");  // a server's bad bytes, read as U+FFFD
    // An id holding the field separator would split the report line, so it is dropped.
    counters.count("试听", "4|5");
    counters.count("试听", "7");
    EXPECT_EQ(counters.texts(), (std::vector<std::string>{"试听|7|1"}));
}

TEST_F(RowActions, EachListTakesTheFocusWhenThePointerEntersIt) {
    for (int l = 1; l <= 6; ++l) {
        int before = list(l).focusRequests();
        list(l).mouseEnter();
        EXPECT_EQ(list(l).focusRequests(), before + 1) << "list " << l;
    }
}

TEST_F(RowActions, ARowThatIsGoneDoesNothing) {
    std::size_t from = spawned.size();
    list(1).clickCell(2, 1);
    list(1).clearRows();  // another page came before the click was carried out
    // A new page request comes between the click and its task, so the task finds no row and does
    // nothing.
    online.pages().requestCataloguePage(1, 2);
    runOffUi(spawned[from]);
    EXPECT_EQ(spawned.size(), from + 1) << "nothing played";
    EXPECT_TRUE(online.counters().texts().empty());
}

}  // namespace
}  // namespace vd::test
