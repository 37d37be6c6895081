/*
 * Tests the parsing of album lines and their sorting by rank, then the chart that a "全专属" reply
 * builds: the sorted albums in the player state, the chart list, the random chart window, the
 * per-owner cover boxes and the picture cache. The AlbumChart fixture feeds a reply through the
 * link and then runs only the threads that reply spawned, so every assertion sees finished cover
 * work. Other tests check which clicks send a "某专辑" frame, when a cached cover is reused or
 * fetched again, and that replies share a bounded number of cover threads.
 */
#include "online/albums/album_chart.h"
#include "common/settings.h"
#include "online/albums/album_line.h"
#include "tests/online/album_fixture.h"

namespace vd::test {
namespace {

// Collects the keys in their current order, so that a sort result can be compared as a single
// vector.
std::vector<std::string> keysOf(const std::vector<AlbumRecord>& albums) {
    std::vector<std::string> keys;
    for (const AlbumRecord& a : albums) keys.push_back(a.key);
    return keys;
}

TEST(AlbumLine, ReadsSevenFieldsAndSortsByRankKeepingTies) {
    auto album = online::albumLine("12|阿明|http://h/a.png|夜店|介绍|http://h/c.jpg|30|more");
    ASSERT_TRUE(album);
    // The eighth field "more" is dropped, and the leading {} member stays default; the six-field
    // line below yields no record.
    EXPECT_EQ(*album, (AlbumRecord{{}, "12", "阿明", "http://h/a.png", "夜店", "介绍", "http://h/c.jpg", "30"}));
    EXPECT_FALSE(online::albumLine("12|阿明|a|b|c|d"));

    std::vector<AlbumRecord> albums;
    // Ranks 5, 9, 5, 12 and "x" sort downward as 12, 9, 5, 5, 0, which gives keys 4, 2, 1, 3, 5.
    // Tied keys 1 and 3 keep their input order, and the non-numeric rank sorts last.
    for (auto [key, rank] : {std::pair{"1", "5"}, {"2", "9"}, {"3", "5"}, {"4", "12"}, {"5", "x"}})
        albums.push_back(AlbumRecord{{}, key, "o", "", "n", "", "", rank});
    online::sortByRank(albums);
    EXPECT_EQ(keysOf(albums), (std::vector<std::string>{"4", "2", "1", "3", "5"})) << "a rank that is no number is 0";
}

struct AlbumChart : AlbumFixture {
    online::AlbumChart& chart() { return online.albumChart(); }
    std::vector<AlbumRecord> albums() { return player->state().albumChart.get(); }
    ui::PictureBox& coverBox(int i) {
        return *dynamic_cast<ui::PictureBox*>(ui::findControl(player->catalogue().coverBoxes.get()[i].box));
    }
    // Takes the spawned count before the reply, so that runSpawned runs only the threads this
    // reply started.
    void reply(std::vector<std::string> lines) {
        lines.insert(lines.begin(), "全专属");
        std::size_t from = spawned.size();
        link.replyFields(lines);
        runSpawned(from);
    }
    // Returns how many frames the spawned work sent, which is what a click on a chart entry is
    // expected to cause.
    std::size_t loaderRuns(std::size_t from) {
        std::size_t before = link.frames().size();
        runSpawned(from);
        return link.frames().size() - before;
    }
};

// The bare word carries no album lines, so no cover thread is spawned.
TEST_F(AlbumChart, TheWordAloneStartsNothingAndLeavesTheListsEmpty) {
    link.replyFields({"全专属"});
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(albums().empty());
    EXPECT_EQ(main().图标列表框原创大碟.count(), 0);
}

TEST_F(AlbumChart, ThreeAlbumsFillTheChartListAndOneCoverBoxPerOwner) {
    std::string coverA = servePicture(Qt::red), coverB = servePicture(Qt::blue), coverA2 = servePicture(Qt::green);
    // "7|short|line" has only three fields and is dropped. Ranks 12, 9 and 5 then order the keys
    // as 3, 2, 1.
    reply({albumLine("1", "阿明", "一", "5", coverA), albumLine("2", "阿明", "二", "9", coverA2),
           albumLine("3", "小红", "三", "12", coverB), "7|short|line"});
    EXPECT_EQ(keysOf(albums()), (std::vector<std::string>{"3", "2", "1"}));

    auto& list = main().图标列表框原创大碟;
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1).line1, "三");
    EXPECT_EQ(list.item(1).line2, "小红");
    EXPECT_EQ(colourOf(list.item(1).picture), QColor(Qt::blue));
    EXPECT_EQ(colourOf(list.item(2).picture), QColor(Qt::green));
    EXPECT_EQ(player->catalogue().coverImages.count(), 3);

    // Album 1 (box 3) has album 2's owner: only an owner's first album gets its box picture.
    EXPECT_EQ(colourOf(coverBox(1).picture()), QColor(Qt::blue));
    EXPECT_EQ(colourOf(coverBox(2).picture()), QColor(Qt::green));
    EXPECT_TRUE(coverBox(3).picture().empty());
    EXPECT_TRUE(coverBox(4).picture().empty());
    EXPECT_EQ(windows->randomAlbumChartWindow.图标列表框.count(), 0);

    // Cover files are named by album key plus "fm.png"; album 3's file holds the served blue PNG
    // bytes.
    EXPECT_TRUE(cached("3fm.png"));
    EXPECT_EQ(readAll(cacheFile("3fm.png")), png(8, 6, Qt::blue));

    windows->albumWindow.show();
    EXPECT_FALSE(windows->randomAlbumChartWindow.visible()) << "three albums: no random chart";
}

TEST_F(AlbumChart, SevenAlbumsPutTheSeventhOnTheRandomChartWhichOpensIt) {
    std::vector<std::string> lines;
    // Ranks 99 down to 93 keep the keys in order 1 to 7. The top six stay on the chart, and album
    // 7 alone goes to the random chart.
    for (int i = 1; i <= 7; ++i)
        lines.push_back(albumLine(std::to_string(i), "主" + std::to_string(i), "专辑" + std::to_string(i),
                                  std::to_string(100 - i)));
    reply(lines);
    auto& random = windows->randomAlbumChartWindow.图标列表框;
    ASSERT_EQ(random.count(), 1);
    EXPECT_EQ(random.item(1).line1, "专辑7");
    EXPECT_EQ(random.item(1).line2, "专辑7的介绍") << "the random chart shows the introduction, not the owner";
    EXPECT_EQ(chart().chartTopCount(), 6);

    std::size_t from = spawned.size();
    // Clearing the link makes the click's own frame the front one.
    link.clear();
    random.clickItem(1);
    EXPECT_EQ(loaderRuns(from), 1u);
    EXPECT_EQ(link.frames().front(), fieldsFrame({"某专辑", "7"}));
    EXPECT_TRUE(windows->randomAlbumChartWindow.visible()) << "shown with the album window";

    from = spawned.size();
    link.clear();
    // Item 3 of the rank-sorted list is album 3, so its key is sent.
    main().图标列表框原创大碟.clickItem(3);
    runSpawned(from);
    EXPECT_EQ(link.frames().front(), fieldsFrame({"某专辑", "3"}));
}

TEST_F(AlbumChart, CoverBoxesOpenOnlyAlbumsTheChartHas) {
    // Before any reply the chart is empty, so a box click spawns nothing. After three albums, box
    // 5 lies past the end.
    chart().bindCoverBoxes();
    std::size_t from = spawned.size();
    coverBox(1).click();
    EXPECT_EQ(spawned.size(), from) << "no chart yet: nothing opens";

    reply({albumLine("1", "甲", "一", "3"), albumLine("2", "乙", "二", "2"), albumLine("3", "丙", "三", "1")});
    from = spawned.size();
    coverBox(5).click();
    EXPECT_EQ(spawned.size(), from) << "box 5 of a chart of three";
    link.clear();
    coverBox(2).click();
    EXPECT_EQ(loaderRuns(from), 1u);
    EXPECT_EQ(link.frames().front(), fieldsFrame({"某专辑", "2"}));
}

TEST_F(AlbumChart, ACoverOnFileIsNeverFetchedAgainAndAnEmptyFileCountsAsMissing) {
    std::string cover = servePicture(Qt::red);
    // Album 1's file is used as it stands. Album 2's empty file is fetched again and overwritten,
    // while album 3's dead URL leaves neither a picture nor a file.
    writeAll(cacheFile("1fm.png"), png(8, 6, Qt::yellow));
    writeAll(cacheFile("2fm.png"), "");
    reply({albumLine("1", "甲", "一", "3", cover), albumLine("2", "乙", "二", "2", cover),
           albumLine("3", "丙", "三", "1", deadUrl())});
    auto& list = main().图标列表框原创大碟;
    EXPECT_EQ(colourOf(list.item(1).picture), QColor(Qt::yellow)) << "the cached file, not the server's picture";
    EXPECT_EQ(colourOf(list.item(2).picture), QColor(Qt::red));
    EXPECT_EQ(readAll(cacheFile("2fm.png")), png(8, 6, Qt::red));
    EXPECT_TRUE(list.item(3).picture.empty());
    EXPECT_FALSE(cached("3fm.png")) << "a failed fetch writes nothing";
    EXPECT_EQ(servers[0]->requests(), 1) << "album 2 by the list (its box then finds the file); album 1 never";
}

TEST_F(AlbumChart, TheCoverThreadsRunningTogetherGiveEachOwnerOneBox) {
    std::string cover = servePicture(Qt::red);
    std::vector<std::string> lines = {"全专属"};
    // (i + 1) / 2 gives owners 主1, 主1, 主2, 主2, 主3, 主3. Even with real threads racing, exactly
    // three boxes get a picture, and every album's cover is still cached.
    for (int i = 1; i <= 6; ++i)
        lines.push_back(albumLine(std::to_string(i), "主" + std::to_string((i + 1) / 2), "专辑" + std::to_string(i),
                                  std::to_string(10 - i), cover));
    useRealThreads();
    link.replyFields(lines);
    joinThreads();
    int pictured = 0;
    for (int i = 1; i <= 6; ++i) pictured += !coverBox(i).picture().empty();
    EXPECT_EQ(pictured, 3) << "three owners";
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(readAll(cacheFile(std::to_string(i) + "fm.png")), png(8, 6, Qt::red));
    EXPECT_EQ(main().图标列表框原创大碟.count(), 6);
}

// The second reply adds to the chart rather than replacing it; rank 9 puts album 2 before album 1.
TEST_F(AlbumChart, ASecondReplyRebuildsTheListsWithoutLosingTheFirst) {
    reply({albumLine("1", "甲", "一", "3")});
    reply({albumLine("2", "乙", "二", "9")});
    EXPECT_EQ(keysOf(albums()), (std::vector<std::string>{"2", "1"}));
    auto& list = main().图标列表框原创大碟;
    ASSERT_EQ(list.count(), 2) << "item k stays album k";
    EXPECT_EQ(list.item(1).line1, "二");
}

TEST_F(AlbumChart, RepliesShareFewCoverThreadsAndANewerChartDropsTheOlderCovers) {
    // Two cover threads serve five replies of ten albums each. With no cache, each shown cover
    // costs one request: 50 list items plus the newest chart's six boxes make 56.
    settings::set("online.cover_threads", "2");
    player->state().pictureCacheDir = "";  // no cache: every cover shown is one fetch
    std::string cover = servePicture(Qt::red);
    const int replies = 5, perReply = 10;
    std::size_t from = spawned.size();
    for (int r = 0; r < replies; ++r) {
        std::vector<std::string> lines = {"全专属"};
        for (int i = 1; i <= perReply; ++i) {
            std::string key = std::to_string(r * perReply + i);
            lines.push_back(albumLine(key, "主" + key, "专辑" + key, key, cover));
        }
        link.replyFields(lines);
    }
    EXPECT_EQ(spawned.size() - from, 2u) << "five replies, two threads";
    runSpawned(from);
    EXPECT_EQ(albums().size(), std::size_t(replies * perReply)) << "every reply joined the chart";
    EXPECT_EQ(main().图标列表框原创大碟.count(), replies * perReply);
    EXPECT_EQ(servers[0]->requests(), 6 + replies * perReply)
        << "the newest chart's six boxes and its list; no older one's";
    EXPECT_EQ(chart().fetches().threads(), 0) << "the threads end with the work";
    // Restores the thread count and the other settings changed here.
    settings::resetToDefaults();
}

}  // namespace
}  // namespace vd::test
