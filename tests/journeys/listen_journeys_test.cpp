// Listening: an account, the catalogue, search and playing, as a person does
// them through the windows against the stand-in server.
#include "tests/journeys/journey_fixture.h"

#include <unistd.h>

namespace vd::test {
namespace {

using Accounts = Journey;

// The account name ends in the process id modulo 10000, so separate test processes register
// different names; a pid of 123456 gives "旅客3456".
TEST_F(Accounts, ANewAccountIsRegisteredAndLogsInAtTheNextStart) {
    std::string account = "旅客" + std::to_string(::getpid() % 10000);
    click(main().标签注册);
    type(main().编辑框注册帐号, account);
    type(main().编辑框注册密码, "trip123456");
    type(main().编辑框注册密码2, "trip123456");
    type(main().编辑框注册邮箱, "trip@dj.cn");
    click(main().图形按钮注册);
    ASSERT_TRUE(waitForBox("注册成功，感谢你对REzoz的支持！"));
    // find(...) == 0 holds only when the label begins with "帐号：" and the new name, so an account
    // whose name merely contains it does not count.
    ASSERT_TRUE(waitFor([&] { return main().标签注册信息.text().find("帐号：" + account) == 0; }))
        << main().标签注册信息.text();

    // The player is ended and started again, so the second half checks what a fresh start
    // remembers of the registration.
    endPlayer();
    ASSERT_TRUE(startPlayer());
    EXPECT_TRUE(main().标签注册信息.text().empty()) << "no saved login: nobody is logged in";
    click(main().标签登录);
    type(main().编辑框帐号, account);
    type(main().编辑框密码, "trip123456");
    click(main().图形按钮登录);
    ASSERT_TRUE(waitFor([&] { return main().标签注册信息.text().find("帐号：" + account) == 0; }))
        << main().标签注册信息.text() << " " << lastBox();
    // The coin figure is searched anywhere in the label because the spacing between its fields is
    // not checked here.
    EXPECT_NE(main().标签注册信息.text().find("DJ币：50"), std::string::npos) << "a new account's coins";
}

TEST_F(Accounts, AWrongPasswordIsToldInABoxAndTheRightOneLogsIn) {
    click(main().标签登录);
    type(main().编辑框帐号, "demo2014");
    type(main().编辑框密码, "wrong12345");
    click(main().图形按钮登录);
    ASSERT_TRUE(waitForBox("登录失败，请检查用户名或密码是否输入正确！"));
    EXPECT_TRUE(main().标签注册信息.text().empty());

    // Typing waits until the password box is enabled again, as the failed attempt may leave it
    // disabled for a while.
    ASSERT_TRUE(waitFor([&] { return main().编辑框密码.enabled(); }));
    type(main().编辑框密码, "demo123456");
    // Return in the password box logs in just as the login button does.
    pressKey(main().编辑框密码, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !main().标签注册信息.text().empty(); })) << lastBox();
    // The whole label is compared, four spaces between its fields included.
    EXPECT_EQ(main().标签注册信息.text(), "帐号：demo2014    DJ币：100    当前等级：七级 骑兵骑士");
}

using Catalogue = Journey;

TEST_F(Catalogue, AListIsBrowsedAndPagedThroughThePagingButtons) {
    choose(main().选择夹副, 2);  // 现场串烧: 20 songs, two pages
    ui::ListView& list = catalogueList(2);
    // The list's rows and columns count from 1; the first page of the 20 songs holds 14 rows.
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 14 && list.cellText(1, 1) == "现场串烧01"; }))
        << list.rowCount() << " " << list.cellText(1, 1);
    // 标签计算 holds the current page number.
    EXPECT_EQ(main().标签计算.text(), "1");

    click(main().图形按钮最新下一页);
    ASSERT_TRUE(waitFor([&] { return list.cellText(1, 1) == "现场串烧15"; })) << list.cellText(1, 1);
    // The second page holds the remaining 20 - 14 = 6 songs.
    EXPECT_EQ(list.rowCount(), 6);
    EXPECT_EQ(main().标签计算.text(), "2");
    // Besides the list's own model, the Qt table is checked; its items count from 0, so item(5, 0)
    // is the sixth row, "现场串烧20".
    auto* table = qobject_cast<QTableWidget*>(widget(list));
    ASSERT_TRUE(waitFor([&] {
        return table->rowCount() == 6 && table->item(5, 0) && table->item(5, 0)->text() == "现场串烧20";
    })) << "the page a person sees";

    click(main().图形按钮最新上一页);
    ASSERT_TRUE(waitFor([&] { return list.cellText(1, 1) == "现场串烧01"; }));
    EXPECT_EQ(main().标签计算.text(), "1");
}

TEST_F(Catalogue, ASearchTakesASuggestionAndShowsItsResults) {
    type(main().编辑框搜索, "最强");
    ui::ListBox& suggestions = main().列表框显示搜索;
    ASSERT_TRUE(waitFor([&] { return suggestions.count() > 0 && suggestions.visible(); }));
    std::string picked = suggestions.itemText(1);
    // rfind with position 0 returns 0 only when the suggestion begins with "最强".
    EXPECT_EQ(picked.rfind("最强", 0), 0u) << picked;
    choose(suggestions, picked);
    EXPECT_EQ(main().编辑框搜索.text(), picked);

    click(main().按钮搜索);
    ui::ListBox& found = results().列表框搜索;
    ASSERT_TRUE(waitTicking([&] { return found.count() > 0 && results().visible() && found.visible(); }));
    EXPECT_NE(found.itemText(1).find(picked), std::string::npos) << found.itemText(1);
    auto* shown = qobject_cast<QListWidget*>(widget(found));
    // The Qt list widget must show as many entries as the result list holds.
    ASSERT_TRUE(waitTicking([&] { return shown->count() == found.count(); })) << "the results a person sees";
}

class Listening : public Journey {
protected:
    // The row of a playlist song in the tree: the group row comes first.
    int titleColumn() { return player->catalogue().treeColumns[3]; }
    ui::TreeList& tree() { return main().树形列表框歌曲专辑; }
    // Local songs of a second, picked in the open-file box of 按钮打开.
    void addLocalSongs(const std::vector<std::pair<std::string, double>>& songs) {
        std::vector<std::string> paths;
        for (const auto& [name, frequency] : songs) {
            // Each song is written into the test directory as a one-second sine tone of its
            // frequency.
            paths.push_back(dir.file(name + ".wav"));
            writeAll(paths.back(), sineWav(frequency, 1.0, 44100, 2, 0.6));
        }
        desktop.answerPaths(paths);
        click(main().按钮打开);
        // The tree needs one row more than there are songs for its group row; two songs need at
        // least 3 rows.
        ASSERT_TRUE(waitFor([&] { return tree().rowCount() >= static_cast<int>(songs.size()) + 1; }));
    }
    // The song the transport opened last, once it plays.
    bool playing(const std::string& title) {
        // Both must hold: the title label shows the song and the transport reports active
        // playback.
        return main().透明标签歌标题.text() == title && player->transport().playbackActive();
    }
    // An MP3 of list 1 and then the FLV of list 2, each clicked and heard.
    void hearCatalogueSongs();
};

void Listening::hearCatalogueSongs() {
    ui::ListView& strongest = catalogueList(1);
    ASSERT_TRUE(waitFor([&] { return strongest.rowCount() == 14; }));
    // Row 8 of list 1 is the song behind the MP3 file.
    ASSERT_EQ(strongest.cellText(8, 1), "最强音劲爆舞曲08");  // tone-a.mp3
    clickCell(strongest, 8, 1);
    ASSERT_TRUE(waitTicking([&] { return playing("最强音劲爆舞曲08"); })) << lastBox();
    EXPECT_EQ(player->transport().mediaKind(), MediaKind::Audio);
    // Sound heard earlier is forgotten first, so only the tone played from now on can satisfy
    // hearSound.
    forgetSound();
    EXPECT_TRUE(hearSound(440)) << "the MP3's tone is heard";

    choose(main().选择夹副, 2);
    ui::ListView& live = catalogueList(2);
    ASSERT_TRUE(waitFor([&] { return live.rowCount() > 0 && live.cellText(1, 1) == "现场串烧01"; }));  // mix.flv
    clickCell(live, 1, 2);
    ASSERT_TRUE(waitTicking([&] { return playing("现场串烧01") && player->transport().mediaKind() == MediaKind::Flv; }))
        << lastBox();
    forgetSound();
    EXPECT_TRUE(hearSound(330)) << "the FLV's tone is heard";
}

TEST_F(Listening, CatalogueSongsAreHeardAnMp3AndAnFlv) {
    hearCatalogueSongs();
    // An ASSERT failing inside hearCatalogueSongs only returns from that helper, so the test
    // checks for a fatal failure and stops itself.
    if (HasFatalFailure()) return;
    const SongRecord song = player->transport().currentSong.get();
    // rfind at 0 returns 0 only when f9 begins with f8 followed by '&'.
    EXPECT_EQ(song.f9.rfind(song.f8 + "&", 0), 0u) << "an alternative URL with the server's token: " << song.f9;
}

TEST_F(Listening, ALocalFileAddedToThePlaylistIsHeard) {
    addLocalSongs({{"本地试听", 523.25}});
    EXPECT_EQ(main().选择夹主.current(), 2) << "the playlist comes to the front";
    // Row 2 is the first song, below the group row.
    ASSERT_EQ(tree().cellText(2, titleColumn()), "本地试听");
    doubleClick(tree(), 2, titleColumn());
    ASSERT_TRUE(waitTicking([&] { return playing("本地试听"); })) << lastBox();
    EXPECT_TRUE(hearSound(523.25));
}

// 按钮循环 goes from no repeat to the one song, to the whole list, and back.
TEST_F(Listening, TheRepeatButtonDecidesWhatFollowsASong) {
    // The two songs differ in tone, 440 Hz and 660 Hz.
    addLocalSongs({{"第一首", 440}, {"第二首", 660}});
    Transport& transport = player->transport();
    // `next`: the song that should follow, as long as it takes to open; none: a
    // second and a half for anything that would follow wrongly.
    auto endsAndWhatFollows = [&](const std::string& what, const std::string& next = {}) {
        AudioPlayer::Handle stream = transport.audioStream();
        EXPECT_TRUE(waitTicking([&] { return transport.audioStream() != stream || !transport.playbackActive(); }))
            << what << " ends";
        if (!next.empty()) waitTicking([&] { return transport.audioStream() != stream && playing(next); });
        else
            waitTicking([&] { return transport.audioStream() != stream && transport.playbackActive(); }, 100,
                        std::chrono::milliseconds(1500));
    };

    // Clicking the first song's row starts it.
    clickRow(tree(), 2, titleColumn());
    ASSERT_TRUE(waitTicking([&] { return playing("第一首"); }));
    endsAndWhatFollows("no repeat");
    EXPECT_FALSE(transport.playbackActive()) << "nothing follows without a repeat";
    EXPECT_EQ(main().透明标签歌标题.text(), "第一首");

    click(main().按钮循环);
    EXPECT_EQ(transport.loopMode.load(), LoopMode::Song);
    clickRow(tree(), 2, titleColumn());
    ASSERT_TRUE(waitTicking([&] { return playing("第一首"); }));
    // The stream handle is kept so the repeat shows as a new stream, since the title stays the
    // same.
    AudioPlayer::Handle first = transport.audioStream();
    endsAndWhatFollows("the one song", "第一首");
    EXPECT_TRUE(playing("第一首")) << "the same song again";
    EXPECT_NE(transport.audioStream(), first);

    click(main().按钮循环);
    EXPECT_EQ(transport.loopMode.load(), LoopMode::Playlist);
    EXPECT_TRUE(widget(main().按钮快进)->isEnabled()) << "the next button comes alive";
    // In list mode the first song is followed by the second, then the second wraps round to the
    // first.
    endsAndWhatFollows("the list", "第二首");
    EXPECT_TRUE(playing("第二首")) << "the next song of the list";
    endsAndWhatFollows("the list, at its end", "第一首");
    EXPECT_TRUE(playing("第一首")) << "the list starts again";

    // A third click closes the cycle back at LoopMode::Off.
    click(main().按钮循环);
    EXPECT_EQ(transport.loopMode.load(), LoopMode::Off);
    endsAndWhatFollows("no repeat again");
    EXPECT_FALSE(transport.playbackActive());
}

// A server that refuses every alternative URL: each song opens at the second
// attempt, from its main URL with the player's token.
class ListeningWithoutAlternatives : public Listening {
protected:
    static void SetUpTestSuite() {
        // The suite runs against its own server whose setting devserver.refuse_alternative is "1".
        server = new DevServerProcess({.settings = {{"devserver.refuse_alternative", "1"}}});
    }
};

TEST_F(ListeningWithoutAlternatives, CatalogueSongsAreHeardFromTheirMainUrls) {
    hearCatalogueSongs();
    if (HasFatalFailure()) return;
    const SongRecord song = player->transport().currentSong.get();
    // Opened from its main URL, the song's f9 equals f8 exactly, with no token after it.
    EXPECT_EQ(song.f9, song.f8) << "an alternative URL without a token";
}

}  // namespace
}  // namespace vd::test
