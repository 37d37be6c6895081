/*
 * Tests the album window loader over the album fixture. A test puts albums in the player's chart,
 * runs loadAlbumWindow through load(), and then checks several results: the request the fake link
 * recorded, the window's caption, texts, pictures and visibility, the picture cache files, and the
 * related-album boxes. Song replies are pushed through link.replyFields and read back from the
 * window's list and the player's albumSongs state. Chart indexes are 1-based: load(1) asks for the
 * first album's id. A one-album chart opens nothing for 0, -1 or 2.
 */
#include "online/albums/album_window_loader.h"
#include "player/artwork.h"
#include "tests/online/album_fixture.h"
#include "tests/support/capture_hook.h"

#include <future>
#include <thread>

namespace vd::test {
namespace {

// An album song line: id, album, title, duration, three fields, URL, price.
std::string songLine(const std::string& id, const std::string& album, const std::string& title) {
    // The duration is built from the id, so id "2" gives "03:12", which the song-reply test reads
    // back from the list; the album id is the second field.
    return id + "|" + album + "|" + title + "|03:1" + id + "|a|b|c|http://h/" + id + ".mp3|5";
}

struct AlbumWindowTest : AlbumFixture {
    online::AlbumWindowLoader& loader() { return online.albumWindow(); }
    AlbumWindow& window() { return windows->albumWindow; }
    void setChart(std::vector<AlbumRecord> chart) { player->state().albumChart.set(std::move(chart)); }
    // Loads album `index` as its thread would.
    void load(int index) {
        runOffUi([&] { loader().loadAlbumWindow(index); });
    }
    // The related boxes, in order, and which of them show.
    std::vector<ui::PictureBox*> relatedBoxes() {
        std::vector<ui::PictureBox*> boxes;
        // Related boxes are found by control name and kept in the order controls() yields them, so
        // index 0 is the first related album.
        for (ui::Control* c : window().controls())
            if (c->name() == "图片框相关EX") boxes.push_back(static_cast<ui::PictureBox*>(c));
        return boxes;
    }
    int visibleRelated() {
        int n = 0;
        // visible() is added as 0 or 1, so the sum is the count of shown boxes.
        for (ui::PictureBox* box : relatedBoxes()) n += box->visible();
        return n;
    }
    std::vector<std::string> albumNames() {
        std::vector<std::string> names;
        // Tree rows are 1-based, and the column comes from the catalogue's treeColumns[3], which
        // the collect test reads album names from.
        for (int j = 1; j <= player->playlists().tree().rowCount(); ++j)
            names.push_back(player->playlists().tree().cellText(j, player->catalogue().treeColumns[3]));
        return names;
    }
};

// The first album has both picture URLs. Its pictures are written to the cache as <id>tx.png for
// the avatar and <id>fm.jpg for the cover, with the extension taken from the served path. The
// second album has no URLs, so nothing of it is cached.
TEST_F(AlbumWindowTest, LoadingShowsTheAlbumWithItsPicturesAndAsksForItsSongs) {
    std::string avatar = servePicture(Qt::green, "/a.png");
    std::string cover = servePicture(Qt::red, "/c.jpg");
    setChart({album("8", "阿明", "夜店", cover, avatar), album("9", "小红", "慢摇")});
    load(1);
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"某专辑", "8"})}));
    EXPECT_TRUE(window().visible());
    EXPECT_EQ(window().caption(), "阿明 个人专辑：夜店");
    EXPECT_EQ(window().标签简介.text(), "夜店的介绍");
    EXPECT_EQ(colourOf(window().图片框头像.picture()), QColor(Qt::green));
    // The cover fills the window's ground under a veil.
    EXPECT_TRUE(
        samePicture(window().窗口专辑EX.picture(), artwork::albumGround(ui::Picture::fromBytes(png(8, 6, Qt::red)))));
    EXPECT_GT(window().framesPresented(), 0) << "it turns in";
    EXPECT_EQ(loader().shownAlbumIndex(), 1);
    EXPECT_EQ(readAll(cacheFile("8tx.png")), png(8, 6, Qt::green));
    EXPECT_EQ(readAll(cacheFile("8fm.jpg")), png(8, 6, Qt::red));

    // Pictures that cannot be had: the stand-ins, and nothing in the cache, so the next opening tries again.
    load(2);
    EXPECT_TRUE(samePicture(window().图片框头像.picture(), artwork::albumAvatar()));
    EXPECT_TRUE(samePicture(window().窗口专辑EX.picture(), artwork::albumGround(artwork::albumBackground())));
    EXPECT_FALSE(cached("9tx.png"));
    EXPECT_FALSE(cached("9fm.png"));
    EXPECT_EQ(window().caption(), "小红 个人专辑：慢摇");
}

// Owner "甲" has albums 1, 3, 4, 5, 6 and 7. For album 1, album 3 is skipped because it has the
// same name, and the cap of three gives 4, 5, 6. Owner "乙" of album 2 has nothing else.
TEST_F(AlbumWindowTest, RelatedAlbumsAreTheOwnersOthersInChartOrderAtMostThree) {
    std::string cached5 = servePicture(Qt::blue, "/c.png");
    // The cache already holds a yellow cover for album 5 while the server serves blue, so a yellow
    // box proves the cache is read first.
    writeAll(cacheFile("5fm.png"), png(8, 6, Qt::yellow));
    setChart({album("1", "甲", "一"), album("2", "乙", "独"), album("3", "甲", "一"), album("4", "甲", "二"),
              album("5", "甲", "三", cached5), album("6", "甲", "四"), album("7", "甲", "五")});
    load(2);
    EXPECT_EQ(visibleRelated(), 0) << "an owner with one album";
    EXPECT_TRUE(loader().relatedAlbumIndexes().empty());

    load(1);
    EXPECT_EQ(loader().relatedAlbumIndexes(), (std::vector<int>{4, 5, 6})) << "album 3 has album 1's name: itself";
    ASSERT_EQ(relatedBoxes().size(), 3u);
    EXPECT_EQ(visibleRelated(), 3);
    // Album 4 has no cover URL, so its box gets the default related picture.
    EXPECT_TRUE(samePicture(relatedBoxes()[0]->picture(), artwork::relatedAlbum()));
    EXPECT_EQ(colourOf(relatedBoxes()[1]->picture()), QColor(Qt::yellow)) << "from the cache";
    EXPECT_EQ(relatedBoxes()[2]->rect().left, 225);

    // A related box opens its album in the window again.
    std::size_t from = spawned.size();
    link.clear();
    // Box 1 is album 5. The click hides the window at once and leaves the load to a spawned
    // thread.
    relatedBoxes()[1]->click();
    EXPECT_FALSE(window().visible());
    int frames = window().framesPresented();
    runSpawned(from);
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"某专辑", "5"})}));
    EXPECT_TRUE(window().visible());
    EXPECT_GT(window().framesPresented(), frames);
    // With album 5 shown, the owner's others are 1, 3, 4, 6 and 7 in chart order, capped to the
    // first three. Albums are dropped by matching the shown album's name, so 1 and 3 both stay.
    EXPECT_EQ(loader().relatedAlbumIndexes(), (std::vector<int>{1, 3, 4}))
        << "albums 1 and 3 share a name, not album 5's";
}

// The flip turns a window that already shows the whole album, and holds up
// neither the texts nor the next load; that load's flip takes the window over.
TEST_F(AlbumWindowTest, TheAlbumIsInPlaceBeforeTheWindowTurnsAndTheNextLoadDoesNotWaitForIt) {
    // The hook runs inside the first load's flip. It records the texts, starts the second load on
    // its own thread and waits up to ten seconds for it. A second load that waited for the flip
    // therefore times out instead of hanging the test.
    setChart({album("8", "阿明", "夜店"), album("9", "小红", "慢摇")});
    std::string caption, introduction;
    std::promise<void> secondDone;
    std::thread second;
    bool secondLoaded = false;
    CaptureHook hook(window(), [&] {
        caption = window().caption();
        introduction = window().标签简介.text();
        second = std::thread([&] {
            loader().loadAlbumWindow(2);
            secondDone.set_value();
        });
        secondLoaded = secondDone.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    load(1);
    // The thread is joined only after load(1) has returned, so the hook's captured values are
    // final.
    second.join();
    EXPECT_EQ(caption, "阿明 个人专辑：夜店");
    EXPECT_EQ(introduction, "夜店的介绍");
    EXPECT_TRUE(secondLoaded) << "the second album waited for the first one's flip";
    EXPECT_EQ(window().caption(), "小红 个人专辑：慢摇");
    EXPECT_EQ(window().framesPresented(), 20) << "the first flip stops once the second one starts";
    EXPECT_TRUE(window().presentedFrame().isNull()) << "the window paints itself again";
}

TEST_F(AlbumWindowTest, OnlyAlbumsOfTheChartOpen) {
    setChart({album("1", "甲", "一")});
    // Both openAlbum and the player's openAlbumWindow call are tried with each index. None of them
    // spawns a thread, sends a frame or shows the window.
    for (int index : {0, -1, 2}) {
        loader().openAlbum(index);
        player->calls().openAlbumWindow(index);
    }
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(link.frames().empty());
    EXPECT_FALSE(window().visible());
}

// The reply's first field is the word. "short|line" yields no row, so three lines give two rows.
// The collect picture is listIcon(5) while album 8 is not collected, and listIcon(6) once it is.
TEST_F(AlbumWindowTest, TheSongReplyFillsTheListAndTellsWhetherTheAlbumIsCollected) {
    auto& list = window().超级列表框专辑;
    link.replyFields({"某专辑", songLine("1", "8", "第一首"), "short|line", songLine("2", "8", "第二首")});
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.cellText(2, 1), "第二首");
    EXPECT_EQ(list.cellText(2, 2), "03:12");
    EXPECT_EQ(list.cellIcon(2, 3), 1);
    auto songs = player->state().albumSongs.get();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[1].f8, "http://h/2.mp3");
    EXPECT_TRUE(samePicture(window().图片框收藏.picture(), artwork::listIcon(5)));

    // After album 8 is collected, the next reply for album 8 switches the collect picture to
    // listIcon(6).
    player->playlists().addCollectedAlbum(8, "夜店");
    link.replyFields({"某专辑", songLine("3", "8", "第三首")});
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_TRUE(samePicture(window().图片框收藏.picture(), artwork::listIcon(6)));

    // A reply with only the word empties both the list and albumSongs, and resets the collect
    // picture.
    link.replyFields({"某专辑"});
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(player->state().albumSongs.get().empty());
    EXPECT_TRUE(samePicture(window().图片框收藏.picture(), artwork::listIcon(5)));
}

// Clicking collect with nothing shown writes no file. After load(2), the shown album's id 22 is
// collected. A second click adds neither a second id nor a second tree row, but it writes the file
// again.
TEST_F(AlbumWindowTest, CollectingTakesTheAlbumShownOnceAndSavesEachTime) {
    setChart({album("1", "甲", "一"), album("22", "乙", "二"), album("3", "丙", "三")});
    window().图片框收藏.click();
    EXPECT_FALSE(std::filesystem::exists(center / "music2.dll")) << "nothing shown yet: nothing collected";

    load(2);
    loader().openAlbum(3);  // a load that has not run yet does not change what is shown
    window().图片框收藏.click();
    EXPECT_TRUE(samePicture(window().图片框收藏.picture(), artwork::listIcon(6)));
    EXPECT_EQ(player->playlists().favouriteAlbumIds.get(), (std::vector<std::int32_t>{22}));
    ASSERT_TRUE(std::filesystem::exists(center / "music2.dll"));
    // The file is removed so that its return after the next click proves the second click saved
    // again.
    std::filesystem::remove(center / "music2.dll");
    window().图片框收藏.click();
    EXPECT_EQ(player->playlists().favouriteAlbumIds.get(), (std::vector<std::int32_t>{22}));
    std::vector<std::string> names = albumNames();
    // Album 22's name "二" must appear in the playlist tree exactly once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "二"), 1);
    EXPECT_TRUE(std::filesystem::exists(center / "music2.dll")) << "saved again";
}

TEST_F(AlbumWindowTest, ClosingHidesBothAlbumWindowsAndKeepsTheirContent) {
    std::vector<AlbumRecord> chart;
    // Each album gets its own owner name, so the caption shows which album stayed loaded after
    // closing.
    for (int i = 1; i <= 7; ++i) chart.push_back(album(std::to_string(i), "主" + std::to_string(i), "专辑"));
    setChart(chart);
    load(1);
    EXPECT_TRUE(windows->randomAlbumChartWindow.visible());
    // Closing hides the album window and the random chart window but does not destroy them, so the
    // caption is kept.
    window().requestClose();
    EXPECT_FALSE(window().visible());
    EXPECT_FALSE(windows->randomAlbumChartWindow.visible());
    EXPECT_FALSE(window().destroyed());
    EXPECT_EQ(window().caption(), "主1 个人专辑：专辑");
}

}  // namespace
}  // namespace vd::test
