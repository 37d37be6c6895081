/*
 * Drives clicks and hovers on the main window's song-and-album tree and checks the lists, the
 * header counts, the saved files and the work handed off the UI thread. Deletes go through column
 * 6 and row clicks through column 3. A row click only queues work in spawned, which runOffUi or
 * runSpawned then runs, so the tests check state both before and after that step.
 */
#include "tests/player/playlist/playlist_fixture.h"
#include "tests/player/shell/recording_module.h"

#include <filesystem>

namespace vd::test {
namespace {

// Three playlist entries (rows 2-4), the album header (row 5) and three albums (rows 6-8).
class TreeEvents : public PlaylistFixture {
protected:
    // The entries are collected as local (isNet 0), which gives the row layout listed in the class
    // comment.
    TreeEvents() {
        for (const char* t : {"A", "B", "C"}) collectSong(localSong(t, std::string("/m/") + t + ".mp3"), 0);
        lists().addCollectedAlbum(12, "十二");
        lists().addCollectedAlbum(7, "七");
        lists().addCollectedAlbum(5, "五");
    }
    int deleteColumn() { return column(6); }
};

// currentIndex counts entries from 1, with 0 meaning none. Deleting entry 2 leaves 0 and 1 alone,
// moves 2 back to 1, and shifts 3 down to 2.
TEST_F(TreeEvents, DeletingAnEntryKeepsTheCurrentSongCountsAndSaves) {
    struct Case {
        int current;
        int after;
    };
    // Entry 2 (row 3) goes.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
        // Each case starts from a fresh player with empty lists, so no earlier deletion carries
        // over.
        bringUp();
        for (const char* t : {"A", "B", "C"}) collectSong(localSong(t, std::string("/m/") + t + ".mp3"), 0);
        player->transport().currentIndex = c.current;

        tree().clickCell(3, deleteColumn());
        EXPECT_EQ(player->transport().currentIndex.load(), c.after) << c.current;
        EXPECT_EQ(titles(), (std::vector<std::string>{"A", "C"}));
        EXPECT_EQ(cell(2, 3), "A");
        EXPECT_EQ(cell(3, 3), "C");
        EXPECT_EQ(cell(1, 1), "本地和网络播放歌曲  DJ音乐：( 2 )首");
        // The delete writes the playlist file straight away.
        EXPECT_EQ(plainText(lists().playlistFile()), "|A|01:00|||/m/A.mp3\r\n|C|01:00|||/m/C.mp3\r\n");
        EXPECT_TRUE(spawned.empty());
    }
}

// After the restart the albums sit again at rows 6 and 7, so the saved files also held the three
// entries above them.
TEST_F(TreeEvents, DeletingAnAlbumRemovesItsIdWithItsRow) {
    tree().clickCell(7, deleteColumn());
    EXPECT_EQ(lists().favouriteAlbumIds.get(), (std::vector<std::int32_t>{12, 5}));
    EXPECT_EQ(cell(5, 1), "专辑收藏  收藏：( 2 )张");
    EXPECT_EQ(cell(7, 3), "五");
    EXPECT_EQ(plainText(lists().collectedAlbumsFile()), "12|十二\r\n5|五\r\n");
    restart();
    EXPECT_EQ(cell(6, 3), "十二");
    EXPECT_EQ(cell(7, 3), "五");
}

TEST_F(TreeEvents, DeleteClicksOnHeadersOrPastTheEndDoNothing) {
    // Rows 0 and 9 lie outside the eight rows; rows 1 and 5 are the two headers.
    for (int row : {0, 1, 5, 9}) tree().clickCell(row, deleteColumn());
    EXPECT_EQ(tree().rowCount(), 8);
    EXPECT_EQ(titles().size(), 3u);
    EXPECT_EQ(lists().favouriteAlbumIds.get().size(), 3u);
    // No file exists afterwards, so nothing was saved.
    EXPECT_FALSE(std::filesystem::exists(lists().playlistFile()));
    EXPECT_TRUE(spawned.empty());
}

// The click spawns one task. Running it sets the current song, index 2 (entry B) and the title
// label, then spawns the debounced switch request, which opens the song when it runs.
TEST_F(TreeEvents, ARowClickHandsTheEntryToTheTransport) {
    tree().clickCell(3, column(3));
    ASSERT_EQ(spawned.size(), 1u) << "the click only hands the row to the list plays";
    EXPECT_EQ(player->transport().currentSong.get(), SongRecord{});
    runOffUi(spawned[0]);
    EXPECT_EQ(player->transport().currentSong.get(), localSong("B", "/m/B.mp3"));
    EXPECT_EQ(player->transport().currentIndex.load(), 2);
    EXPECT_TRUE(player->transport().switchInProgress.load());
    EXPECT_EQ(windows->mainWindow.透明标签歌标题.text(), "B");
    ASSERT_EQ(spawned.size(), 2u) << "one debounced request";
    EXPECT_EQ(player->transport().pendingSwitches(), 0);
    runOffUi(spawned[1]);
    EXPECT_EQ(player->transport().mediaKind(), MediaKind::Audio) << "the request opened the row's song";
}

TEST_F(TreeEvents, AnAlbumClickOpensItsWindowWhenTheChartHoldsIt) {
    std::vector<int> opened;
    RecordingModule module;
    // The module's hook records each index passed to openAlbumWindow.
    module.onBind = [&](PlayerCore&, ModuleCalls& calls) {
        calls.openAlbumWindow = [&](int index) { opened.push_back(index); };
    };
    // bringUp discards the fixture's player and lists, so the module is bound here and the rows
    // are collected again.
    bringUp({.modules = {&module}});
    player->bind();
    for (const char* t : {"A", "B", "C"}) collectSong(localSong(t, std::string("/m/") + t + ".mp3"), 0);
    lists().addCollectedAlbum(12, "十二");
    lists().addCollectedAlbum(7, "七");
    lists().addCollectedAlbum(5, "五");
    AlbumRecord five;
    five.key = "5";
    AlbumRecord seven;
    seven.key = "7";
    player->state().albumChart.set({five, seven, seven});

    struct Case {
        int row;
        std::vector<int> opened;
    };
    // The index passed is the album's 1-based place in the chart {5, 7, 7}, taking its first
    // match.
    const Case cases[] = {
        {7, {2}},  // album 7, the first of its two places in the chart
        {8, {1}},  // album 5
        {6, {}},   // album 12 is not in the chart
        {5, {}},   // the header
    };
    for (const Case& c : cases) {
        opened.clear();
        // Only the tasks spawned by this click are run.
        std::size_t from = spawned.size();
        tree().clickCell(c.row, column(3));
        runSpawned(from);
        EXPECT_EQ(opened, c.opened) << c.row;
    }
    EXPECT_EQ(player->transport().currentSong.get(), SongRecord{});
    EXPECT_FALSE(player->transport().switchInProgress.load());
}

TEST_F(TreeEvents, TheFirstRowOnlyClearsTheSelection) {
    tree().flipFlag(3, 1);
    tree().clickCell(1, column(1));
    EXPECT_FALSE(tree().flag(3, 1));
    EXPECT_TRUE(spawned.empty());
}

TEST_F(TreeEvents, TheDeleteMarkFollowsTheMouseButNeverOntoAHeader) {
    // A row carries the mark when its column 6 shows icon 10.
    auto marked = [this] {
        std::vector<int> rows;
        for (int r = 1; r <= tree().rowCount(); ++r)
            if (icon(r, 6) == 10) rows.push_back(r);
        return rows;
    };
    tree().hover(3);
    EXPECT_EQ(marked(), std::vector<int>{3});
    // Hovering a header, or the row that already holds the mark, leaves the mark where it was.
    for (int row : {1, 5, 3}) {
        tree().hover(row);
        EXPECT_EQ(marked(), std::vector<int>{3}) << row;
    }
    tree().hover(7);
    EXPECT_EQ(marked(), std::vector<int>{7});

    // Deleting a row above keeps the mark's row known: it moves with its row.
    tree().clickCell(2, deleteColumn());
    EXPECT_EQ(marked(), std::vector<int>{6});
    tree().hover(2);
    EXPECT_EQ(marked(), std::vector<int>{2});
    // Deleting the marked row leaves no mark behind.
    tree().clickCell(2, deleteColumn());
    EXPECT_TRUE(marked().empty());
    tree().hover(2);
    EXPECT_EQ(marked(), std::vector<int>{2});
}

}  // namespace
}  // namespace vd::test
