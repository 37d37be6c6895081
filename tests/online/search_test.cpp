/*
 * Drives the main window's search box, its suggestion list, the search button and the results
 * window through the online fixture, with the fake link standing in for the server. Each test
 * types or clicks, feeds server replies with link.replyFields, and then checks both the controls'
 * state and the frames the link recorded as sent. Timing rests on the fixture's loop clock, and
 * the tests run by hand, from spawned, the off-UI job that shows the results.
 */
#include "online/catalogue/search.h"
#include "online/catalogue/song_cache.h"
#include "tests/online/online_fixture.h"
#include "tests/support/capture_hook.h"

namespace vd::test {
namespace {

// Builds one pipe-separated result row for a song id; the id is the first field and also names
// both links, so line(2, ...) yields .../2.mp3 and .../2a.mp3.
std::string line(int id, const std::string& title) {
    return std::to_string(id) + "|1|" + title + "|03:30|a|b|c|http://h/" + std::to_string(id) + ".mp3|http://h/" +
           std::to_string(id) + "a.mp3|8";
}

// Shortcuts to the controls every search test touches; each call reaches them afresh through
// main() or windows.
struct Search : OnlineFixture {
    ui::EditBox& box() { return main().编辑框搜索; }
    ui::ListBox& suggestions() { return main().列表框显示搜索; }
    SearchResultsWindow& results() { return windows->searchResultsWindow; }
};

TEST_F(Search, TypingAsksForSuggestionsOnlyForTextThatMayBeSent) {
    box().focusIn();
    box().userTyped("夜");
    EXPECT_TRUE(suggestions().visible());
    // The first field names the reply kind, so four fields give three suggestions.
    link.replyFields({"输入", "夜色", "夜店", "夜曲"});
    EXPECT_EQ(suggestions().count(), 3);
    EXPECT_EQ(suggestions().height(), 136);
    box().userTyped("夜 色");  // a space is no search text: the old suggestions stay
    box().userTyped("");
    EXPECT_EQ(suggestions().height(), 0);
    // Only the first typing sent a frame; the spaced text and the empty text sent nothing.
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"输入", "夜"})}));
}

TEST_F(Search, KeysMoveThroughTheSuggestionsAndSearchTheOneChosen) {
    box().focusIn();
    box().userTyped("夜");
    link.replyFields({"输入", "夜色", "夜店"});
    // Forgets the suggestion request so that the final check sees only the search frame.
    link.clear();
    int focus = suggestions().focusRequests();
    box().key(40);  // Down: the first suggestion, and the list takes the keys
    EXPECT_EQ(suggestions().selection(), 1);
    EXPECT_EQ(suggestions().focusRequests(), focus + 1);
    suggestions().key(40);
    suggestions().key(40);  // already at the end: stays
    EXPECT_EQ(suggestions().selection(), 2);
    // Moving through the list copies the selected suggestion into the box.
    EXPECT_EQ(box().text(), "夜店");
    // 38 moves up; two presses from row 2 stop at row 1, the top.
    suggestions().key(38);
    suggestions().key(38);
    EXPECT_EQ(suggestions().selection(), 1);
    // 13 searches the selected suggestion, 夜色, not the text that was last in the box.
    suggestions().key(13);
    EXPECT_FALSE(main().按钮搜索.enabled());
    EXPECT_FALSE(box().enabled());
    // 999 ms leaves the controls greyed, and the one more ms below completes the second.
    loop.advance(999);
    EXPECT_FALSE(main().按钮搜索.enabled()) << "greyed for a second";
    loop.advance(1);
    EXPECT_FALSE(suggestions().visible());
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"搜索", "夜色"})}));
    EXPECT_TRUE(results().visible());
    EXPECT_TRUE(results().图片框沙漏.visible());
    EXPECT_FALSE(results().图片框沙漏.picture().empty()) << "an hourglass, not an empty box";
    EXPECT_FALSE(results().列表框搜索.visible());
    EXPECT_TRUE(main().按钮搜索.enabled()) << "enabled again after its second";
    EXPECT_TRUE(box().enabled());
}

TEST_F(Search, TheSearchControlsAreGreyedForTheirSecond) {
    box().focusIn();
    box().userTyped("夜色");
    main().按钮搜索.click();
    EXPECT_FALSE(main().按钮搜索.enabled());
    EXPECT_FALSE(box().enabled());
    loop.advance(999);
    EXPECT_FALSE(main().按钮搜索.enabled());
    EXPECT_FALSE(box().enabled());
    loop.advance(1);
    EXPECT_TRUE(main().按钮搜索.enabled());
    EXPECT_TRUE(box().enabled());
}

TEST_F(Search, TheListOfTheSearchBringsItsOwnPagingBar) {
    MainWindow& w = main();
    // The page-count reply comes first so that list 3 has pages to move through.
    link.replyFields({"总页数", "4", "5", "5", "5", "5"});
    w.选择夹副.userChose(3);
    w.图形按钮最新下一页.click();
    w.图形按钮最新下一页.click();  // list 3 on its page 3
    EXPECT_EQ(w.标签计算.text(), "3");
    box().focusIn();
    box().userTyped("夜色");
    w.按钮搜索.click();
    // A search switches to list 1 and resets the counter label and the paging buttons to that
    // list's first page.
    EXPECT_EQ(w.选择夹副.current(), 1);
    EXPECT_EQ(w.标签计算.text(), "1") << "list 1 is on its first page";
    EXPECT_FALSE(w.图形按钮最新上一页.enabled());
    EXPECT_TRUE(w.图形按钮最新下一页.enabled());
}

TEST_F(Search, TheHintIsNeverSearched) {
    // With nothing typed the box holds its hint, so the click sends no frame and opens no results.
    main().按钮搜索.click();
    EXPECT_TRUE(link.frames().empty());
    EXPECT_FALSE(results().visible());
}

TEST_F(Search, TheResultsTurnInWithTheListInPlaceOfTheHourglass) {
    results().图片框沙漏.setVisible(true);
    results().列表框搜索.setVisible(false);
    std::optional<bool> hourglass, list;
    // The hook records both visibilities when it fires, so the expectations show what was shown at
    // that moment, not only at the end.
    CaptureHook hook(results(), [&] {
        hourglass = results().图片框沙漏.visible();
        list = results().列表框搜索.visible();
    });
    link.replyFields({"搜索", line(1, "一")});
    ASSERT_FALSE(spawned.empty());
    runOffUi(spawned.back());
    EXPECT_EQ(hourglass, false);
    EXPECT_EQ(list, true);
    // The off-UI job presents 20 frames in all.
    EXPECT_EQ(results().framesPresented(), 20);
}

TEST_F(Search, ResultsPlayCollectAndDownloadTheSongOfTheirItem) {
    // Song 2 is cached before the reply arrives, so the reply's copy of it must not be added
    // again.
    online.songCache().add(SongRecord{.f0 = "2", .f2 = "1", .f3 = "早到的"});
    // The unparsable bad row is dropped, which leaves three rows, for songs 1, 2 and 3.
    link.replyFields({"搜索", line(1, "一"), line(2, "二"), "bad", line(3, "三")});
    ASSERT_EQ(results().列表框搜索.count(), 3);
    EXPECT_EQ(online.songCache().size(), 3u) << "song 2 was cached before: not twice";
    ASSERT_FALSE(spawned.empty());
    runOffUi(spawned.back());  // the list instead of the hourglass, then the flip
    EXPECT_TRUE(results().列表框搜索.visible());
    EXPECT_FALSE(results().图片框沙漏.visible());

    results().列表框搜索.choose(2);
    results().列表框搜索.choose(3);
    EXPECT_EQ(results().列表框搜索.itemIcon(2), 1);
    EXPECT_EQ(results().列表框搜索.itemIcon(3), 2);
    EXPECT_EQ(main().透明标签歌标题.text(), "三");
    EXPECT_EQ(player->transport().currentSong.get().f0, "3");

    results().列表框搜索.rightClick(1);
    results().文件.choose(2);  // 收藏
    EXPECT_EQ(player->playlists().playlist.get().back().f0, "1");
    // Collecting the same song a second time adds nothing and shows a box instead.
    results().文件.choose(2);
    EXPECT_EQ(desktop.boxes().back().text, "一 已经收藏");
    results().文件.choose(1);  // 下载, logged out
    EXPECT_EQ(desktop.boxes().back().text, "敬请登录后点击下载，谢谢！");
    player->state().loggedIn = true;
    results().文件.choose(1);
    EXPECT_TRUE(main().画板购买提示.visible());
    EXPECT_EQ(player->state().currentUser.get().nextDownloadTitle, "一") << "the file is named after this song";

    // An empty result reply clears the list, so menu row 1 no longer names a song and downloading
    // shows no purchase panel.
    link.replyFields({"搜索"});  // new results: the old menu row names nothing now
    main().画板购买提示.setVisible(false);
    results().文件.choose(1);
    EXPECT_FALSE(main().画板购买提示.visible());
}

}  // namespace
}  // namespace vd::test
