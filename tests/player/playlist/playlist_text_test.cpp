/*
 * Round-trips song records and collected albums through the playlist and album text formats,
 * checks that characters with no GBK form are written as percent escapes while files using only
 * the four older escapes still parse, and checks which malformed lines the parsers drop.
 */
#include "player/playlist/playlist_text.h"

#include "common/gbk.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

// These fields mix the separator, the escape sign, CR LF, text that already looks like an escape,
// and several scripts. All of them must come back unchanged, so a literal percent sign has to be
// escaped on writing.
TEST(PlaylistText, OddFieldsComeBackWhole) {
    const std::string fields[] = {"",
                                  "a|b",
                                  "100%",
                                  "%7C",
                                  "%25",
                                  "x\r\ny",
                                  "\r",
                                  "|||",
                                  "夜色|霓虹",
                                  "%",
                                  "%%7",
                                  "Motörhead ß",
                                  "♪ 夜色 ♪",
                                  "한국어",
                                  "smile 😀",
                                  "%E2%99%AA",
                                  "bad \xff\xfe byte"};
    std::vector<SongRecord> songs;
    std::vector<CollectedAlbum> albums;
    int id = 0;
    for (const std::string& f : fields) {
        // The same text goes into all five members, so every written position is exercised.
        songs.push_back(SongRecord{.f0 = f, .f3 = f, .f4 = f, .f8 = f, .f9 = f});
        albums.push_back({++id, f});
    }
    EXPECT_EQ(parsePlaylistText(formatPlaylistText(songs)), songs);
    EXPECT_EQ(parseAlbumsText(formatAlbumsText(albums)), albums);
}

TEST(PlaylistText, CharactersWithoutGbkFormAreEscapedAndOlderFilesStillRead) {
    SongRecord song{.f3 = "♪ 夜色", .f8 = "/音乐/Motörhead.mp3"};
    std::string text = formatPlaylistText({song});
    EXPECT_EQ(text, "|%E2%99%AA 夜色||||/音乐/Mot%C3%B6rhead.mp3\r\n");
    EXPECT_TRUE(gbk::fromUtf8(text).has_value()) << "the whole text now has a GBK form";
    // An older file: only the four escapes it ever wrote.
    auto old = parsePlaylistText("|100%25 夜色%7C霓虹|01:00|||/m/a.mp3\r\n");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].f3, "100% 夜色|霓虹");
}

TEST(PlaylistText, LinesThatCannotComeFromASaveAreSkipped) {
    // Only the six-field lines survive. The three-field line, the empty line and the seven-field
    // line are skipped, and the final line counts without CR LF.
    auto songs = parsePlaylistText("|a|01:00|||/a\r\n|short|line\r\n\r\n1|2|3|4|5|6|7\r\n|b|02:00|||/b");
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].f8, "/a");
    EXPECT_EQ(songs[1].f3, "b") << "the last line needs no CR LF";
    // An album line needs exactly one bar; a negative id such as -3 is kept.
    auto albums = parseAlbumsText("12|十二\r\nno bar\r\n7|七|extra\r\n-3|负\r\n");
    EXPECT_EQ(albums, (std::vector<CollectedAlbum>{{12, "十二"}, {-3, "负"}}));
    EXPECT_TRUE(parsePlaylistText("").empty());
    EXPECT_TRUE(parseAlbumsText("\r\n").empty());
}

}  // namespace
}  // namespace vd
