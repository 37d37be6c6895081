/*
 * Tests the reading of catalogue and album song lines, the song cache, and the paging of catalogue
 * lists. Pages arrive as field replies through the fake link. CataloguePages fills the list view
 * for each line's list number and adds each song id not yet seen to the song cache. The main
 * window's previous and next buttons and its page label follow the per-list counters in
 * player->catalogue().listPages, which a "总页数" reply fills. Pages already seen are shown from the
 * cache without a request.
 */
#include "common/settings.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/catalogue/search.h"
#include "online/catalogue/song_cache.h"
#include "online/catalogue/song_line.h"
#include "player/artwork.h"
#include "tests/online/online_fixture.h"

namespace vd::test {
namespace {

using online::catalogueSong;

// A catalogue line of list `list`, song id `id`.
std::string line(int list, int id, std::string title = "") {
    // The default title "歌<id>" lets the tests check rows by id.
    if (title.empty()) title = "歌" + std::to_string(id);
    // This is a ten-field catalogue line: id, list, title, duration, three fields, two URLs and a
    // trailing 8.
    return std::to_string(id) + "|" + std::to_string(list) + "|" + title + "|03:30|a|b|c|http://h/" +
           std::to_string(id) + ".mp3|http://h/" + std::to_string(id) + "a.mp3|8";
}

TEST(SongLine, ReadsCatalogueAndAlbumLinesIntoFreshRecords) {
    // The eleventh field is ignored. Catalogue fields fill f0 and f2 to f10 and leave f1 empty.
    auto song = catalogueSong("12|3|夜色|03:30|x|y|z|http://h/1.mp3|http://h/1a.mp3|5|ignored");
    ASSERT_TRUE(song);
    EXPECT_EQ(*song, (SongRecord{.f0 = "12",
                                 .f2 = "3",
                                 .f3 = "夜色",
                                 .f4 = "03:30",
                                 .f5 = "x",
                                 .f6 = "y",
                                 .f7 = "z",
                                 .f8 = "http://h/1.mp3",
                                 .f9 = "http://h/1a.mp3",
                                 .f10 = "5"}));
    // An album line puts the album id in f1 and leaves f2 and f9 empty, since it has nine fields
    // and one URL.
    auto album = online::albumSong("12|7|夜色|03:30|x|y|z|http://h/1.mp3|5");
    ASSERT_TRUE(album);
    EXPECT_EQ(album->f1, "7");
    EXPECT_EQ(album->f10, "5");
    EXPECT_TRUE(album->f2.empty());
    EXPECT_TRUE(album->f9.empty());
    // The list number must be a number from 1 to 6: 0, 7, 12 and "x" are refused, as are empty and
    // three-field lines.
    for (const char* bad : {"", "12|3|夜色", "12|0|t|d|a|b|c|u|v|1", "12|7|t|d|a|b|c|u|v|1", "12|x|t|d|a|b|c|u|v|1",
                            "12|12|t|d|a|b|c|u|v|1"})
        EXPECT_FALSE(catalogueSong(bad)) << bad;
    EXPECT_FALSE(online::albumSong("1|2|3"));
}

struct Catalogue : OnlineFixture {
    online::CataloguePages& pages() { return online.pages(); }
    ui::ListView& list(int k) { return *pages().listView(k); }
    void pushPage(int list, int firstId, int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) lines.push_back(line(list, firstId + i));
        link.replyFields(lines);
    }
    // List 6 has the trend arrow in column 1 and the title in column 2; the other lists have the
    // title in column 1.
    std::string title(int k, int row) { return list(k).cellText(row, k == 6 ? 2 : 1); }
};

TEST_F(Catalogue, PagesFillTheirListsAndEverySongIsCachedOnce) {
    // A 14-line page of list 3 and a 2-line page of list 6 give 16 cache entries.
    pushPage(3, 1, 14);
    pushPage(6, 100, 2);
    EXPECT_EQ(list(3).rowCount(), 14);
    EXPECT_EQ(title(3, 14), "歌14");
    EXPECT_EQ(list(3).cellIcon(1, 3), 1);
    EXPECT_EQ(list(3).cellIcon(1, 4), 3);
    EXPECT_EQ(list(3).cellIcon(1, 5), 5);
    EXPECT_EQ(list(6).cellIcon(1, 1), 7) << "the trend list: the arrow and the title only";
    EXPECT_EQ(list(6).cellText(1, 2), "歌100");
    EXPECT_EQ(online.songCache().size(), 16u);

    // Song 200 in the playlist makes its row show collected icon 6 in column 5 instead of 5.
    player->playlists().playlist.set({SongRecord{.f0 = "200", .f3 = "收藏的"}});
    // Song 1 was cached from list 3. It still gets a row in list 1, but the cache grows only by
    // song 200, from 16 to 17.
    link.replyFields({line(1, 200), line(1, 1), "short|line", line(9, 5)});
    EXPECT_EQ(list(1).rowCount(), 2) << "a short line or a list number past 6 gives no row";
    EXPECT_EQ(list(1).cellIcon(1, 5), 6) << "already collected";
    EXPECT_EQ(online.songCache().size(), 17u) << "song 1 came before: a row, but no second cache entry";
}

TEST_F(Catalogue, APageBringsNoMoreRowsThanTheBound) {
    // A bound of 20 cuts a 50-line page both in rows and in cached songs, and it also cuts search
    // results. resetToDefaults restores the bound for later tests.
    settings::set("online.max_page_rows", "20");
    pushPage(2, 1, 50);
    EXPECT_EQ(list(2).rowCount(), 20);
    EXPECT_EQ(title(2, 20), "歌20");
    EXPECT_EQ(online.songCache().size(), 20u) << "the lines past the bound are not kept either";
    std::vector<std::string> found = {"搜索"};
    // A search reply starts with the word "搜索", followed by song lines.
    for (int id = 100; id < 150; ++id) found.push_back(line(2, id));
    link.replyFields(found);
    EXPECT_EQ(online.search().results().size(), 20u);
    settings::resetToDefaults();
}

TEST(SongCache, FindsSongsByIdAndPagesByList) {
    online::SongCache cache;
    // Odd ids go to list 1 and even ids to list 4, 20 each; add returns true only for a new id.
    for (int id = 1; id <= 40; ++id) EXPECT_TRUE(cache.add(*catalogueSong(line(id % 2 ? 1 : 4, id))));
    EXPECT_FALSE(cache.add(*catalogueSong(line(3, 7)))) << "an id once";
    EXPECT_EQ(cache.size(), 40u);
    EXPECT_EQ(cache.byId("7")->f2, "1");
    EXPECT_FALSE(cache.contains("41"));
    // inList(list, offset, count): the even ids 2 to 40 at offset 14 start at 30 and leave six.
    // Offset 28 is past the end, so the result is empty.
    std::vector<SongRecord> page = cache.inList("4", 14, 14);
    ASSERT_EQ(page.size(), 6u) << "20 songs of list 4: the second page holds six";
    EXPECT_EQ(page.front().f0, "30");
    EXPECT_TRUE(cache.inList("4", 28, 14).empty());
    EXPECT_EQ(cache.inList("1").size(), 20u);
    EXPECT_TRUE(cache.inList("3").empty());
}

TEST_F(Catalogue, PagingAsksForNewPagesAndShowsSeenOnesFromTheCache) {
    MainWindow& w = main();
    // Lists 1 to 5 get last page 5, so list 3 has next pages.
    link.replyFields({"总页数", "5", "5", "5", "5", "5"});
    w.选择夹副.userChose(3);
    pushPage(3, 1, 14);
    EXPECT_FALSE(w.图形按钮最新上一页.enabled());
    EXPECT_EQ(w.标签计算.text(), "1");

    // Next sends "下一页" with the list and page number and empties the list until the reply.
    // furthestPage stays 1 until page 2 arrives.
    w.图形按钮最新下一页.click();
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"下一页", "3", "2"})}));
    EXPECT_EQ(list(3).rowCount(), 0) << "emptied until the page comes";
    auto page = player->catalogue().listPages.get()[3];
    EXPECT_EQ(page.furthestPage, 1);
    EXPECT_EQ(page.currentPage, 2);
    EXPECT_EQ(w.标签计算.text(), "2");
    pushPage(3, 15, 14);

    // Going back, page 1 is rebuilt from the cache. Going forward again, page 2 is known and shown
    // without a request.
    w.图形按钮最新上一页.click();
    EXPECT_EQ(title(3, 1), "歌1");
    EXPECT_EQ(title(3, 14), "歌14");
    EXPECT_FALSE(w.图形按钮最新上一页.enabled());
    link.clear();
    w.图形按钮最新下一页.click();
    EXPECT_TRUE(link.frames().empty()) << "a page seen before comes from the cache";
    EXPECT_EQ(list(3).rowCount(), 14);
    EXPECT_EQ(title(3, 1), "歌15");
    EXPECT_EQ(title(3, 14), "歌28");
}

// At start the first tab shows before the server has said how many pages each list has.
TEST_F(Catalogue, LastPagesThatComeAfterTheTabWasChosenEnableItsNextPage) {
    auto& next = main().图形按钮最新下一页;
    // The tab is chosen before any counts arrive, so next starts disabled. The later counts reach
    // the button only after loop.pump, so the update goes through the UI loop.
    main().选择夹副.userChose(2);
    EXPECT_FALSE(next.enabled()) << "no last page known yet";
    link.replyFields({"总页数", "2", "3", "5", "5", "5"});
    loop.pump();
    EXPECT_TRUE(next.enabled());
    EXPECT_FALSE(main().图形按钮最新上一页.enabled());
}

TEST_F(Catalogue, ThePagingControlsFollowTheListShown) {
    MainWindow& w = main();
    auto& previous = w.图形按钮最新上一页;
    auto& next = w.图形按钮最新下一页;
    // Disabled pictures are compared by image, since the Picture objects differ.
    auto same = [](const ui::Picture& a, const ui::Picture& b) { return a.image() == b.image(); };
    // List 1 has two pages, list 2 one page, and the rest five. A disabled previous button shows
    // the list's name picture, and a disabled next button on the last page shows lastPagePicture.
    link.replyFields({"总页数", "2", "1", "5", "5", "5"});

    w.选择夹副.userChose(1);  // page 1 of 2
    EXPECT_FALSE(previous.enabled());
    EXPECT_TRUE(same(previous.disabledPicture(), artwork::listNamePicture(1)));
    EXPECT_TRUE(next.enabled());
    next.click();  // to the last page
    EXPECT_FALSE(next.enabled());
    EXPECT_TRUE(same(next.disabledPicture(), artwork::lastPagePicture()));
    EXPECT_TRUE(previous.enabled());
    previous.click();
    EXPECT_TRUE(next.enabled());

    next.click();             // the last page again,
    w.选择夹副.userChose(3);  // another list on its first page,
    EXPECT_TRUE(next.enabled());
    // Each list keeps its current page across tab changes, so list 1 comes back on page 2.
    w.选择夹副.userChose(1);  // and back: still the last page
    EXPECT_EQ(w.标签计算.text(), "2");
    EXPECT_FALSE(next.enabled());
    EXPECT_TRUE(same(next.disabledPicture(), artwork::lastPagePicture()));
    EXPECT_TRUE(previous.enabled());
    previous.click();

    w.选择夹副.userChose(2);  // one page only: both disabled
    EXPECT_FALSE(previous.enabled());
    EXPECT_FALSE(next.enabled());
    EXPECT_TRUE(same(previous.disabledPicture(), artwork::listNamePicture(2)));

    // List 6 has no paging, so all three controls are hidden and come back with list 1.
    w.选择夹副.userChose(6);  // the album chart: no paging
    EXPECT_FALSE(previous.visible());
    EXPECT_FALSE(next.visible());
    EXPECT_FALSE(w.标签计算.visible());
    w.选择夹副.userChose(1);
    EXPECT_TRUE(next.visible());
    EXPECT_EQ(w.标签计算.text(), "1");
}

}  // namespace
}  // namespace vd::test
