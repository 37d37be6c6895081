/*
 * Checks the two files that savePlaylists writes and a restart reads back: playlistFile for songs
 * and collectedAlbumsFile for albums, together with the boxes each step shows. plainText gives a
 * file's lines, while readAll gives its raw bytes. A load notices a cut or changed byte, reports
 * it and moves the file aside under a new name. Further tests cover a folder or FIFO in a file's
 * place, titles with no GBK form, albums collected twice, and songs added from another thread
 * while rows are clicked.
 */
#include "tests/player/playlist/playlist_fixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace vd::test {
namespace {

using PlaylistFiles = PlaylistFixture;

const char* const kSaved = "保存播放列表成功";
const char* const kSaveFailed = "保存失败，请检查是否有360误报情况，感谢支持";

TEST_F(PlaylistFiles, BothListsSurviveARestart) {
    SongRecord local = localSong("a.b", (center / "音乐" / "a.b.mp3").string());
    local.f4 = "01:05";
    SongRecord net;
    net.f0 = "17";
    net.f1 = "4";
    net.f2 = "3";
    // The title holds '|', '%', CR and LF, which the file writes as %7C, %25, %0D and %0A so each
    // song stays on one line.
    net.f3 = "夜色|霓虹 100%\r\n第二行";
    net.f4 = "04:10";
    net.f8 = "http://127.0.0.1:6875/song/17.mp3";
    net.f9 = "http://127.0.0.1:6875/alt/17.mp3";
    net.f10 = "2";
    SongRecord netWithoutAlternative = net;
    netWithoutAlternative.f3 = "没有备用地址";
    netWithoutAlternative.f9.clear();
    collectSong(local, 0);
    collectSong(net);
    collectSong(netWithoutAlternative);
    lists().addCollectedAlbum(12, "专辑|一");
    lists().addCollectedAlbum(7, "二");

    lists().savePlaylists(1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kSaved});
    // Network lines carry f2, f3, f4, f9, f0 and f8 in that order, with f9 left empty when there
    // is none. Local lines leave f2, f9 and f0 empty.
    EXPECT_EQ(plainText(lists().playlistFile()),
              "|a.b|01:05|||" + local.f8 + "\r\n" +
                  "3|夜色%7C霓虹 "
                  "100%25%0D%0A第二行|04:10|http://127.0.0.1:6875/alt/17.mp3|17|http://127.0.0.1:6875/song/17.mp3\r\n"
                  "3|没有备用地址|04:10||17|http://127.0.0.1:6875/song/17.mp3\r\n");
    // Albums are saved as "id|name" in the order they were collected, with '|' escaped as in
    // songs.
    EXPECT_EQ(plainText(lists().collectedAlbumsFile()), "12|专辑%7C一\r\n7|二\r\n");

    restart();
    // f1, f2, f5 to f7 and f10 are not kept.
    SongRecord netBack = net;
    netBack.f1 = netBack.f2 = netBack.f10 = "";
    SongRecord netWithoutAlternativeBack = netWithoutAlternative;
    netWithoutAlternativeBack.f1 = netWithoutAlternativeBack.f2 = netWithoutAlternativeBack.f10 = "";
    EXPECT_EQ(lists().playlist.get(), (std::vector<SongRecord>{local, netBack, netWithoutAlternativeBack}));
    EXPECT_EQ(lists().favouriteAlbumIds.get(), (std::vector<std::int32_t>{12, 7}));

    // The rows are the song header, three songs, the album header and two albums.
    EXPECT_EQ(tree().rowCount(), 7);
    EXPECT_EQ(cell(1, 1), "本地和网络播放歌曲  DJ音乐：( 3 )首");
    EXPECT_EQ(cell(2, 3), "a.b");
    EXPECT_EQ(icon(2, 5), 9);
    EXPECT_EQ(icon(2, 2), 0);
    EXPECT_EQ(cell(3, 3), net.f3);
    // Icon 6 marks the network song that has an alternative address.
    EXPECT_EQ(icon(3, 2), 6);
    // Without an alternative address a collected song comes back as local.
    EXPECT_EQ(icon(4, 5), 9);
    EXPECT_EQ(cell(5, 1), "专辑收藏  收藏：( 2 )张");
    EXPECT_EQ(cell(6, 3), "专辑|一");
    EXPECT_EQ(icon(6, 4), 8);
    EXPECT_EQ(cell(7, 3), "二");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kSaved}) << "loading says nothing";
}

TEST_F(PlaylistFiles, EmptyListsWriteEmptyFilesAndMissingFilesLoadEmpty) {
    // A message flag of 0 shows nothing on success.
    lists().savePlaylists(0);
    EXPECT_TRUE(desktop.boxes().empty());
    EXPECT_TRUE(std::filesystem::exists(lists().playlistFile()));
    EXPECT_EQ(std::filesystem::file_size(lists().playlistFile()), 0u);
    EXPECT_EQ(std::filesystem::file_size(lists().collectedAlbumsFile()), 0u);
    restart();
    EXPECT_TRUE(lists().playlist.get().empty());
    // Empty lists show their header texts without counts.
    EXPECT_EQ(cell(1, 1), "本地和网络播放歌曲");
    EXPECT_EQ(cell(2, 1), "专辑收藏");

    std::filesystem::remove(lists().playlistFile());
    std::filesystem::remove(lists().collectedAlbumsFile());
    restart();
    // Missing files load as empty and show no box.
    EXPECT_EQ(tree().rowCount(), 2);
    EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(PlaylistFiles, ADamagedFileIsReportedAndReadAsNothing) {
    collectSong(localSong("one", "/m/one.mp3"), 0);
    collectSong(localSong("two", "/m/two.mp3"), 0);
    lists().addCollectedAlbum(3, "三");
    lists().savePlaylists(0);
    std::string sealed = readAll(lists().playlistFile());
    // Changing one byte in the middle is enough for the load to refuse the file.
    sealed[sealed.size() / 2] ^= 0x20;
    writeAll(lists().playlistFile(), sealed);

    restart();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(boxTexts()[0].starts_with("播放列表文件已损坏，未能读取：music.dll\n")) << boxTexts()[0];
    EXPECT_TRUE(lists().playlist.get().empty());
    EXPECT_EQ(cell(1, 1), "本地和网络播放歌曲");
    // The album file is read on its own and still loads.
    EXPECT_EQ(lists().favouriteAlbumIds.get(), std::vector<std::int32_t>{3});
    EXPECT_EQ(cell(3, 3), "三");
}

// A damaged file is moved to a dated name beside it before anything can
// replace it, and the message says where; the next save writes a new file.
TEST_F(PlaylistFiles, ADamagedFileIsKeptAsideWhereTheMessageSays) {
    for (int i = 0; i < 50; ++i) collectSong(localSong("song " + std::to_string(i), "/m/" + std::to_string(i)), 0);
    lists().addCollectedAlbum(3, "三");
    lists().savePlaylists(0);
    const std::string songs = readAll(lists().playlistFile());
    const std::string albums = readAll(lists().collectedAlbumsFile());
    // A copy's name is the file's name plus a suffix built from the fixture clock's time.
    const std::string songsAside = lists().playlistFile() + ".damaged-20261212-120000";
    const std::string albumsAside = lists().collectedAlbumsFile() + ".damaged-20261212-120000";

    struct Case {
        const char* what;
        std::string songs;
        std::string albums;
        std::vector<std::string> boxes;
        std::vector<std::string> aside;
    };
    std::string flipped = songs;
    flipped[7] ^= 0x01;
    const Case cases[] = {
        {"the last 100 bytes cut",
         songs.substr(0, songs.size() - 100),
         albums,
         {"播放列表文件已损坏，未能读取：music.dll\n原文件已另存为：" + songsAside},
         {songsAside}},
        {"one byte flipped",
         flipped,
         albums,
         {"播放列表文件已损坏，未能读取：music.dll\n原文件已另存为：" + songsAside},
         {songsAside}},
        {"both damaged",
         flipped,
         albums.substr(1),
         {"播放列表文件已损坏，未能读取：music.dll\n原文件已另存为：" + songsAside,
          "播放列表文件已损坏，未能读取：music2.dll\n原文件已另存为：" + albumsAside},
         {songsAside, albumsAside}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes damaged bytes over the good ones, then restarts.
        writeAll(lists().playlistFile(), c.songs);
        writeAll(lists().collectedAlbumsFile(), c.albums);
        ui::ScriptedDesktop boxes;
        restart();
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxes);
        for (const std::string& aside : c.aside)
            EXPECT_EQ(readAll(aside), aside == songsAside ? c.songs : c.albums) << "kept byte for byte";

        // The next ordinary save replaces neither copy.
        collectSong(localSong("new", "/m/new.mp3"), 0);
        lists().savePlaylists(0);
        for (const std::string& aside : c.aside)
            EXPECT_EQ(readAll(aside), aside == songsAside ? c.songs : c.albums) << "kept after a save";
        // The damaged list was not read back, so the new save holds only the song collected after
        // the restart.
        EXPECT_EQ(plainText(lists().playlistFile()), "|new|01:00|||/m/new.mp3\r\n");
        // The copies are removed so the next case's copies can take the same names.
        for (const std::string& aside : c.aside) std::filesystem::remove(aside);
    }

    // Two damaged starts within one second keep two copies.
    writeAll(lists().playlistFile(), flipped);
    restart();
    writeAll(lists().playlistFile(), songs.substr(1));
    ui::ScriptedDesktop boxes;
    restart();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "播放列表文件已损坏，未能读取：music.dll\n原文件已另存为：" + songsAside + "-2");
    EXPECT_EQ(readAll(songsAside), flipped);
    EXPECT_EQ(readAll(songsAside + "-2"), songs.substr(1));
    // The damaged file was moved, not copied, so nothing is left at its name.
    EXPECT_FALSE(std::filesystem::exists(lists().playlistFile()));
}

TEST_F(PlaylistFiles, SuccessIsConfirmedOnlyWhenBothFilesWereWritten) {
    collectSong(localSong("one", "/m/one.mp3"), 0);
    lists().addCollectedAlbum(3, "三");
    struct Case {
        bool blockSongs;
        bool blockAlbums;
        // A showMessage of 0 hides the success box, but failures are shown either way.
        int showMessage;
        std::vector<std::string> boxes;
    };
    // Each file that failed is named on a line of its own, with the reason.
    const std::string songsFailed = std::string(kSaveFailed) + "\nmusic.dll：不是普通文件";
    const std::string albumsFailed = std::string(kSaveFailed) + "\nmusic2.dll：不是普通文件";
    const std::string bothFailed = songsFailed + "\nmusic2.dll：不是普通文件";
    const Case cases[] = {
        {false, false, 0, {}},           {false, false, 1, {kSaved}},      {true, false, 0, {songsFailed}},
        {true, false, 1, {songsFailed}}, {false, true, 0, {albumsFailed}}, {true, true, 1, {bothFailed}},
    };
    for (const Case& c : cases) {
        // remove_all also clears a folder left behind by the previous case.
        std::filesystem::remove_all(lists().playlistFile());
        std::filesystem::remove_all(lists().collectedAlbumsFile());
        // A folder in a file's place makes its rename fail.
        if (c.blockSongs) std::filesystem::create_directory(lists().playlistFile());
        if (c.blockAlbums) std::filesystem::create_directory(lists().collectedAlbumsFile());
        ui::ScriptedDesktop boxes;
        lists().savePlaylists(c.showMessage);
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxes) << c.blockSongs << c.blockAlbums << c.showMessage;
        // A folder in a file's place stays as it was; the other file is written all the same.
        EXPECT_EQ(std::filesystem::is_directory(lists().playlistFile()), c.blockSongs);
        EXPECT_EQ(std::filesystem::is_directory(lists().collectedAlbumsFile()), c.blockAlbums);
        if (!c.blockSongs) {
            EXPECT_EQ(plainText(lists().playlistFile()), "|one|01:00|||/m/one.mp3\r\n");
        }
        if (!c.blockAlbums) {
            EXPECT_EQ(plainText(lists().collectedAlbumsFile()), "3|三\r\n");
        }
    }
}

// A FIFO at a file's name is someone else's: a save neither replaces it nor
// waits on it, and says so; the other file is saved.
TEST_F(PlaylistFiles, ASaveLeavesAFifoInAFilesPlace) {
    collectSong(localSong("one", "/m/one.mp3"), 0);
    // mkfifo puts a FIFO at the playlist file's name.
    ASSERT_EQ(::mkfifo(lists().playlistFile().c_str(), 0644), 0);
    lists().savePlaylists(1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{std::string(kSaveFailed) + "\nmusic.dll：不是普通文件"});
    EXPECT_TRUE(std::filesystem::is_fifo(lists().playlistFile()));
    // The album file is still written, and it is empty because no album was collected.
    EXPECT_EQ(plainText(lists().collectedAlbumsFile()), "");
}

TEST_F(PlaylistFiles, SongsWithoutGbkFormNeitherBreakLaterSavesNorGetLost) {
    collectSong(localSong("good", "/m/good.mp3"), 0);
    // Text with no GBK form, such as an emoji, umlaut or Korean, is saved and read back, and later
    // saves still succeed.
    collectSong(localSong("smile 😀", "/m/Motörhead ♪.mp3"), 0);
    lists().addCollectedAlbum(9, "한국어 앨범");
    lists().savePlaylists(0);
    collectSong(localSong("later", "/m/later.mp3"), 0);
    lists().savePlaylists(1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{kSaved});
    restart();
    EXPECT_EQ(titles(), (std::vector<std::string>{"good", "smile 😀", "later"}));
    EXPECT_EQ(lists().playlist.get()[1].f8, "/m/Motörhead ♪.mp3");
    EXPECT_EQ(cell(6, 3), "한국어 앨범");
}

TEST_F(PlaylistFiles, CollectingTwiceChangesNothing) {
    lists().addCollectedAlbum(12, "一");
    lists().addCollectedAlbum(7, "二");
    // A second id 12 is ignored, along with its new name.
    lists().addCollectedAlbum(12, "another name");
    EXPECT_EQ(lists().favouriteAlbumIds.get(), (std::vector<std::int32_t>{12, 7}));
    // The rows are the song header, the album header and two albums. Row 2 is the album header
    // because there are no songs.
    EXPECT_EQ(tree().rowCount(), 4);
    EXPECT_EQ(cell(2, 1), "专辑收藏  收藏：( 2 )张");
    lists().addCollectedAlbum(5, "三");
    EXPECT_EQ(cell(2, 1), "专辑收藏  收藏：( 3 )张");
    EXPECT_FALSE(lists().isAlbumNotCollected(7));
    // Returns true only for ids that have not been collected.
    EXPECT_TRUE(lists().isAlbumNotCollected(8));
}

TEST_F(PlaylistFiles, ListsAddedFromAnotherThreadStayPairedWithTheirRows) {
    for (int i = 0; i < 5; ++i) collectSong(localSong("local " + std::to_string(i), "/m/" + std::to_string(i)), 0);
    // The collector adds 200 network songs, an album on every 20th and a save on every 50th, while
    // this thread clicks row 2's column(6) five times. 205 songs go in and 200 remain.
    std::thread collector([this] {
        for (int i = 0; i < 200; ++i) {
            SongRecord s;
            s.f3 = "net " + std::to_string(i);
            s.f8 = "http://127.0.0.1/" + std::to_string(i);
            collectSong(s);
            if (i % 20 == 0) lists().addCollectedAlbum(i, "album " + std::to_string(i));
            if (i % 50 == 0) lists().savePlaylists(0);
        }
    });
    for (int i = 0; i < 5; ++i) tree().clickCell(2, column(6));
    collector.join();

    auto songs = lists().playlist.get();
    ASSERT_EQ(songs.size(), 200u);
    for (std::size_t i = 0; i < songs.size(); ++i) EXPECT_EQ(cell(static_cast<int>(i) + 2, 3), songs[i].f3) << i;
    int g = lists().findAlbumGroupRow();
    // The album header sits at 202: header row 1, then 200 songs, then one more row.
    EXPECT_EQ(g, 202);
    EXPECT_EQ(cell(1, 1), "本地和网络播放歌曲  DJ音乐：( 200 )首");
    auto ids = lists().favouriteAlbumIds.get();
    // Each album row below the header carries the name of the id at the same position.
    for (std::size_t j = 1; j <= ids.size(); ++j)
        EXPECT_EQ(cell(g + static_cast<int>(j), 3), "album " + std::to_string(ids[j - 1]));
    lists().savePlaylists(0);
    restart();
    EXPECT_EQ(lists().playlist.get().size(), 200u);
    EXPECT_EQ(lists().favouriteAlbumIds.get(), ids);
    EXPECT_TRUE(desktop.boxes().empty());
}

}  // namespace
}  // namespace vd::test
