#include "player/playlist/playlist_text.h"

#include <gtest/gtest.h>

namespace vd {
namespace {

TEST(PlaylistText, OddFieldsComeBackWhole) {
    const std::string fields[] = {"", "a|b", "100%", "%7C", "%25", "x\r\ny", "\r", "|||", "夜色|霓虹", "%", "%%7"};
    std::vector<SongRecord> songs;
    std::vector<CollectedAlbum> albums;
    int id = 0;
    for (const std::string& f : fields) {
        songs.push_back(SongRecord{.f0 = f, .f3 = f, .f4 = f, .f8 = f, .f9 = f});
        albums.push_back({++id, f});
    }
    EXPECT_EQ(parsePlaylistText(formatPlaylistText(songs)), songs);
    EXPECT_EQ(parseAlbumsText(formatAlbumsText(albums)), albums);
}

TEST(PlaylistText, LinesThatCannotComeFromASaveAreSkipped) {
    auto songs = parsePlaylistText("|a|01:00|||/a\r\n|short|line\r\n\r\n1|2|3|4|5|6|7\r\n|b|02:00|||/b");
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].f8, "/a");
    EXPECT_EQ(songs[1].f3, "b") << "the last line needs no CR LF";
    auto albums = parseAlbumsText("12|十二\r\nno bar\r\n7|七|extra\r\n-3|负\r\n");
    EXPECT_EQ(albums, (std::vector<CollectedAlbum>{{12, "十二"}, {-3, "负"}}));
    EXPECT_TRUE(parsePlaylistText("").empty());
    EXPECT_TRUE(parseAlbumsText("\r\n").empty());
}

}  // namespace
}  // namespace vd
