
/*
 * Checks how chosen local files join the playlist. It covers localFileTitle, the open-files box
 * that 按钮打开 shows, each file's measured length, duplicate reports, cancelling, and the saved line
 * form, all through PlaylistFixture's scripted desktop and tree helpers.
 */
#include "tests/player/playlist/playlist_fixture.h"
#include "tests/support/audio_fixtures.h"

#include <filesystem>

namespace vd::test {
namespace {

using LocalFiles = PlaylistFixture;

// The filter the box must carry, compared exactly as it stands.
const char* const kFilter =
    "10多种音频文件|*.mp3;*.mp4;*.m4a;*.flv;*.wma;*.acc;*.ac3;*.ogg;*.mp2;*.mp1;*.wav;*.aiff;*.flv";

TEST(LocalFileTitle, TheNameWithoutItsLastExtension) {
    struct Case {
        const char* path;
        const char* title;
    };
    // Only the last extension is dropped, and a dot in a folder name is ignored. A name that is
    // only an extension gives an empty title, and the extension's case does not matter.
    const Case cases[] = {
        {"/音乐/a.b.mp3", "a.b"}, {"/音乐/song", "song"}, {"/my.music/song", "song"},
        {"/m/.wav", ""},          {"song.FLV", "song"},
    };
    for (const Case& c : cases) EXPECT_EQ(localFileTitle(c.path), c.title) << c.path;
}

TEST_F(LocalFiles, ChosenFilesAreMeasuredAppendedShownAndSaved) {
    std::filesystem::create_directories(dir.file("音乐"));
    std::string ab = dir.file("音乐/a.b.wav");
    // A 65 s tone, so its length shows as "01:05".
    writeAll(ab, sineWav(440, 65, 8000, 1));
    std::string noExtension = dir.file("音乐/no extension");
    writeAll(noExtension, sineWav(440, 2, 8000, 1));
    std::string broken = dir.file("音乐/broken.mp3");
    writeAll(broken, "this is no sound");
    std::string flv = dir.file("音乐/clip.FLV");
    // The FLV file exists only when the encoder could make it. Otherwise its checks are skipped.
    bool haveFlv = encodeSine(flv, "flv", "aac", 440, 3);

    std::vector<std::string> chosen{ab, noExtension, broken};
    if (haveFlv) chosen.push_back(flv);
    desktop.answerPaths(chosen);
    windows->mainWindow.按钮打开.click();

    auto boxes = desktop.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::OpenFiles);
    EXPECT_EQ(boxes[0].title, "批量打开音乐文件");
    EXPECT_EQ(boxes[0].filter, kFilter);

    auto songs = lists().playlist.get();
    ASSERT_EQ(songs.size(), chosen.size());
    EXPECT_EQ(songs[0], (SongRecord{.f3 = "a.b", .f4 = "01:05", .f8 = ab}));
    EXPECT_EQ(songs[1].f3, "no extension");
    EXPECT_EQ(songs[1].f4, "00:02");
    EXPECT_EQ(songs[2].f3, "broken");
    EXPECT_EQ(songs[2].f4, "00:0-1") << "a file that does not open is kept with its length text";
    if (haveFlv) {
        EXPECT_EQ(songs[3].f3, "clip");
        EXPECT_EQ(songs[3].f4, "00:03");
    }

    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // Row 1 is the group header, so song i sits on row i + 2.
        EXPECT_EQ(cell(static_cast<int>(i) + 2, 3), songs[i].f3);
        EXPECT_EQ(icon(static_cast<int>(i) + 2, 5), 9);
    }
    EXPECT_EQ(cell(1, 1), "本地和网络播放歌曲  DJ音乐：( " + std::to_string(chosen.size()) + " )首");
    EXPECT_EQ(windows->mainWindow.选择夹主.current(), 2);
    // Each local song is saved as "|title|length|||path" ending in CR LF, in playlist order.
    std::string saved =
        "|a.b|01:05|||" + ab + "\r\n|no extension|00:02|||" + noExtension + "\r\n|broken|00:0-1|||" + broken + "\r\n";
    if (haveFlv) saved += "|clip|00:03|||" + flv + "\r\n";
    EXPECT_EQ(plainText(lists().playlistFile()), saved);
}

TEST_F(LocalFiles, DuplicatesAreReportedOneByOneAndTheRestIsStillAdded) {
    std::filesystem::create_directories(dir.file("x"));
    std::filesystem::create_directories(dir.file("y"));
    for (const char* f : {"x/a.wav", "y/a.wav", "y/b.wav"}) writeAll(dir.file(f), sineWav(440, 1, 8000, 1));

    // y/a.wav is turned away because a.wav is already listed, even though it comes from another
    // folder.
    desktop.answerPaths({dir.file("x/a.wav"), dir.file("y/a.wav"), dir.file("y/b.wav")});
    lists().addLocalFiles();
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b"}));

    desktop.answerPaths({dir.file("y/b.wav")});
    lists().addLocalFiles();
    EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b"}));
    // The open box's text is empty, and each duplicate gets a box of its own.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"", "列表中已经有 a.wav", "", "列表中已经有 b.wav"}));
    auto boxes = desktop.boxes();
    EXPECT_EQ(boxes[0].folder, "") << "the first box opens in the user's home, not the player's folder";
    EXPECT_EQ(boxes[2].folder, dir.file("x")) << "the next one where files were taken last";
    // The tree holds the two songs between the two group header rows.
    EXPECT_EQ(tree().rowCount(), 4);
    EXPECT_EQ(plainText(lists().playlistFile()),
              "|a|00:01|||" + dir.file("x/a.wav") + "\r\n|b|00:01|||" + dir.file("y/b.wav") + "\r\n");
}

TEST_F(LocalFiles, CancellingChangesAndSavesNothing) {
    windows->mainWindow.选择夹主.setCurrent(1);
    desktop.answerPaths({});
    lists().addLocalFiles();
    EXPECT_TRUE(lists().playlist.get().empty());
    // With no files chosen, only the two header rows remain and no playlist file is made.
    EXPECT_EQ(tree().rowCount(), 2);
    EXPECT_EQ(windows->mainWindow.选择夹主.current(), 1);
    EXPECT_FALSE(std::filesystem::exists(lists().playlistFile()));
}

TEST_F(LocalFiles, ASaveAskedForIsConfirmed) {
    lists().savePlaylists(1);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"保存播放列表成功"});
}

}  // namespace
}  // namespace vd::test
