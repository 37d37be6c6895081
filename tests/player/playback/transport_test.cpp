/*
 * Drives the player's transport against a FakeAudio engine and checks what each action leaves in
 * the engine, the windows and the shared state. The Transport fixture binds a player to an engine,
 * local and network build songs, and openNow runs playCurrentTrack the way an accepted request
 * would. Most tests count the debounced starts a request leaves in spawned instead of running
 * them, and they tick the 时钟播放 and 时钟画频谱 timers by hand. The last two tests switch to real threads
 * and step the fixture clock to follow the one-second waits between requests and between open
 * attempts.
 */
#include "common/paths.h"
#include "player/artwork.h"
#include "tests/player/playback/fake_audio.h"
#include "tests/player/shell/player_fixture.h"

#include <chrono>
#include <deque>
#include <thread>

namespace vd::test {
namespace {

// Sets only the two fields given. A path for which paths::isNetworkPath is false is opened as a
// file, in a single attempt with no token.
SongRecord local(std::string title, std::string path) {
    SongRecord s;
    s.f3 = std::move(title);
    s.f8 = std::move(path);
    return s;
}

// A song on a server has a main address and a second address that is tried first. An empty
// alternative leaves only the main address with its token, as the "no alternative" case shows.
SongRecord network(std::string title, std::string main, std::string alternative) {
    SongRecord s;
    s.f3 = std::move(title);
    s.f8 = std::move(main);
    s.f9 = std::move(alternative);
    return s;
}

struct Transport : PlayerFixture {
    Transport() { useAudio(audio); }
    // The destructor body runs before the member audio is destroyed, so resetting here keeps the
    // player from outliving the engine it was bound to. Base members such as player would
    // otherwise be destroyed after audio.
    ~Transport() override { player.reset(); }

    // A player whose transport drives this engine, its controls bound.
    void useAudio(FakeAudio& engine) {
        // The first test calls this again for each case, so every case starts with a player bound
        // to an engine of its own.
        makePlayer({.audio = &engine});
        player->bind();
    }

    vd::Transport& t() { return player->transport(); }
    // Opens the current song on a thread of its own, as an accepted request does.
    void openNow() {
        runOffUi([this] { t().playCurrentTrack(); });
    }
    MainWindow& main() { return windows->mainWindow; }
    // Returns empty text when no box has been shown yet, so tests can compare the newest text
    // without checking the count first.
    std::string lastBox() { return desktop.boxes().empty() ? "" : desktop.boxes().back().text; }
    // Matches by image, so a button passes when its pixels equal the artwork drawn for b.
    bool samePicture(const ui::Picture& a, artwork::Transport b) { return a.image() == artwork::transport(b).image(); }

    // The engine the constructor binds. Tests that need several engines build their own.
    FakeAudio audio;
};

TEST_F(Transport, OpenAttemptsTryLocalOnceAndNetworkTwiceWithTheToken) {
    // One way of opening a song. It records which names the engine lets open, how many open
    // attempts it records, whether the last attempt carries the token, and whether the song ends
    // up playing.
    struct Case {
        const char* name;
        SongRecord song;
        std::vector<std::string> good;  // names that open
        std::string goodPrefix;         // opens when something follows it (the token)
        int attempts;
        bool tokenOnLast;
        bool opens;
    };
    // Network songs try the alternative first, then the main address followed by '&' and the
    // token. In "alternative opens" the song opens after one attempt. In "main with token" the
    // alternative fails and the second attempt opens. "no alternative" goes straight to the token
    // attempt.
    const Case cases[] = {
        {"local file", local("本地", "/music/a.mp3"), {"/music/a.mp3"}, "", 1, false, true},
        {"local name without a folder", local("本地", "a.mp3"), {}, "", 1, false, false},
        {"alternative opens",
         network("网", "http://h/a.mp3", "http://h/alt.mp3"),
         {"http://h/alt.mp3"},
         "",
         1,
         false,
         true},
        {"main with token", network("网", "http://h/a.mp3", "http://h/alt.mp3"), {}, "http://h/a.mp3&", 2, true, true},
        {"both fail", network("网", "http://h/a.mp3", "http://h/alt.mp3"), {}, "", 2, true, false},
        {"no alternative", network("网", "http://h/a.mp3", ""), {}, "http://h/a.mp3&", 1, true, true},
    };
    // A deque keeps references to earlier engines valid as new ones are added, since each player
    // holds a pointer to the engine it was made with.
    std::deque<FakeAudio> engines;
    for (const Case& c : cases) {
        FakeAudio& fresh = engines.emplace_back();
        useAudio(fresh);
        // Every engine opens its names as the same 65.4 s track, so the length checks below hold
        // for any case that opens.
        for (const auto& name : c.good) fresh.allow(name, 65.4);
        if (!c.goodPrefix.empty()) fresh.allowPrefix(c.goodPrefix, 65.4);
        t().currentSong.set(c.song);
        // The count is read before the open, so the check below sees it rise by one only when the
        // song opens.
        int plays = player->state().currentUser.get().playCount;

        openNow();

        auto opened = fresh.opened();
        ASSERT_EQ(static_cast<int>(opened.size()), c.attempts) << c.name;
        // A local path goes to the engine as both file and url. A server address goes only as a
        // url.
        if (!paths::isNetworkPath(c.song.f8)) {
            EXPECT_EQ(opened[0].file, c.song.f8) << c.name;
            EXPECT_EQ(opened[0].url, c.song.f8) << c.name;
        } else {
            EXPECT_TRUE(opened[0].file.empty()) << c.name << ": server addresses are never opened as files";
        }
        if (c.tokenOnLast) {
            std::string last = opened.back().url;
            // rfind with a start position of 0 matches only at the beginning, so the last url must
            // start with the main address followed by '&'.
            EXPECT_EQ(last.rfind(c.song.f8 + "&", 0), 0u) << c.name << ": " << last;
        } else if (paths::isNetworkPath(c.song.f8)) {
            // Without a token attempt, no url carries '&'.
            EXPECT_EQ(opened.back().url.find('&'), std::string::npos) << c.name;
        }
        // The title turns yellow on success and grey on failure, and the tray popup copies the
        // main window's colour.
        EXPECT_EQ(main().透明标签歌标题.colour(), c.opens ? ui::rgb(255, 255, 0) : ui::rgb(128, 128, 128)) << c.name;
        EXPECT_EQ(windows->trayPopupWindow.透明标签歌标题1.colour(), main().透明标签歌标题.colour());
        EXPECT_EQ(main().时钟播放.interval(), c.opens ? 1000u : 0u) << c.name;
        EXPECT_EQ(player->state().currentUser.get().playCount, plays + (c.opens ? 1 : 0)) << c.name;
        EXPECT_FALSE(main().图片框等待.visible());
        EXPECT_FALSE(t().switchInProgress.load());
        // The 65.4 s length is cut to whole seconds. The resulting 65 s shows as "01:05", the
        // progress bar reaches 65, and the seek table holds 65 entries, one per second.
        if (c.opens) {
            EXPECT_EQ(t().lengthText(), "01:05");
            EXPECT_EQ(main().滚动条进度.maximum(), 65);
            EXPECT_EQ(t().seekTable().size(), 65u);
            EXPECT_EQ(main().时钟画频谱.interval(), 40u);
            // Stopping the progress timer keeps a success from leaving 1000 behind for a later
            // case that expects 0.
            main().时钟播放.setInterval(0);
        } else {
            // The length text that a failed open leaves behind.
            EXPECT_EQ(t().lengthText(), "00:0-1");
        }
    }
}

TEST_F(Transport, RepeatModesAgainstPreviousNextAndPlay) {
    player->playlists().playlist.set({local("一", "/m/1.mp3"), local("二", "/m/2.mp3"), local("三", "/m/3.mp3")});

    // In Off mode, previous and next both answer with the same hint box and move nothing.
    t().loopMode = LoopMode::Off;
    t().requestPreviousTrack();
    EXPECT_EQ(lastBox(), "请点击单曲循环 或 循环播放曲目");
    t().requestNextTrack();
    EXPECT_EQ(lastBox(), "请点击单曲循环 或 循环播放曲目");

    t().loopMode = LoopMode::Song;
    // In Song mode, previous shows nothing and next shows the hint. Neither asks for a start.
    size_t boxes = desktop.boxes().size();
    t().requestPreviousTrack();
    EXPECT_EQ(desktop.boxes().size(), boxes) << "previous does nothing in mode 1";
    t().requestNextTrack();
    EXPECT_EQ(lastBox(), "请点击单曲循环 或 循环播放曲目");
    EXPECT_TRUE(spawned.empty());

    t().loopMode = LoopMode::Playlist;
    t().requestPreviousTrack();  // from no entry yet: the last one
    // Indices count from 1, so 3 is the last of three entries.
    EXPECT_EQ(t().currentIndex.load(), 3);
    EXPECT_EQ(t().currentSong.get().f3, "三");
    EXPECT_EQ(main().透明标签歌标题.text(), "三");
    // The switch mark stays set until the debounced start runs, and nothing here runs it.
    EXPECT_TRUE(t().switchInProgress.load());
    t().requestNextTrack();  // wraps to the first
    EXPECT_EQ(t().currentIndex.load(), 1);
    t().requestPreviousTrack();  // wraps to the last
    EXPECT_EQ(t().currentIndex.load(), 3);
    EXPECT_EQ(spawned.size(), 3u) << "each step asks for one debounced start";

    player->playlists().playlist.set({});
    // With the playlist emptied, next answers with a box and leaves 按钮快进 disabled.
    t().requestNextTrack();
    EXPECT_EQ(lastBox(), "我的播放DJ暂无音乐播放");
    EXPECT_FALSE(main().按钮快进.enabled());

    // Previous on the emptied playlist asks for nothing, so it leaves no switch
    // mark that nothing would clear: the play button still starts a track.
    t().switchInProgress = false;
    t().requestPreviousTrack();
    EXPECT_FALSE(t().switchInProgress.load());
}

TEST_F(Transport, PlayPicksTheFirstEntryPausesResumesAndStartsAgain) {
    // With no playlist, play shows a box and asks for nothing.
    t().pressPlay();
    EXPECT_EQ(lastBox(), "请选择聆听的DJ音乐");
    EXPECT_TRUE(spawned.empty());

    player->playlists().playlist.set({local("一", "/m/1.mp3")});
    // With one entry, play takes the first entry (index 1) and asks for one start.
    t().pressPlay();
    EXPECT_EQ(t().currentIndex.load(), 1);
    EXPECT_EQ(t().currentSong.get().f3, "一");
    EXPECT_EQ(spawned.size(), 1u);
    EXPECT_TRUE(t().switchInProgress.load());
    t().pressPlay();  // a switch is under way: nothing more
    EXPECT_EQ(spawned.size(), 1u);

    audio.allow("/m/1.mp3", 10);
    // Cleared so the final check counts only the restart at the end.
    spawned.clear();
    // openNow opens the song directly, without running the start asked for above.
    openNow();
    EXPECT_TRUE(samePicture(main().按钮播放.picture(), artwork::Transport::Pause));
    t().pressPlay();  // playing: pause
    // Pause and resume flip the picture between Pause and Play on both the main and the tray
    // buttons.
    EXPECT_EQ(audio.isActive(t().audioStream()), audio::Paused);
    EXPECT_TRUE(samePicture(main().按钮播放.picture(), artwork::Transport::Play));
    EXPECT_TRUE(samePicture(windows->trayPopupWindow.按钮播放1.picture(), artwork::Transport::Play));
    t().pressPlay();  // paused: resume
    EXPECT_EQ(audio.isActive(t().audioStream()), audio::Playing);
    EXPECT_EQ(t().playbackActive(), 1);
    // A stopped stream counts as ended, so the next press asks for a new start rather than
    // resuming.
    audio.setActivity(t().audioStream(), audio::Stopped);
    t().pressPlay();  // ended: start again
    EXPECT_EQ(spawned.size(), 1u);
}

// The spectrum timer ticks only while a stream sounds: a stream that stands still
// gets one last frame of bare background, then no ticks until it plays again.
TEST_F(Transport, TheSpectrumTimerRestsWhileNothingSounds) {
    ui::Timer& timer = main().时钟画频谱;
    audio.allow("/m/1.mp3", 10);
    t().loopMode = LoopMode::Off;
    t().currentSong.set(local("一", "/m/1.mp3"));
    openNow();
    // Read right after the open, before any tick has drawn a bar, so this pixel is the board's
    // bare background.
    const ui::Colour background = main().画板频谱.pixel(1, 40);
    auto barShown = [&] { return main().画板频谱.pixel(1, 40) != background; };
    AudioPlayer::Handle stream = t().audioStream();

    struct Step {
        const char* what;
        std::function<void()> act;
        bool runs;
    };
    // "stalled" still counts as sounding. "ended" lets the progress timer see the stopped stream
    // first. "window restored while idle" sets 40 again, yet the next tick puts it back to 0
    // because nothing sounds.
    const Step steps[] = {
        {"playing", [] {}, true},
        {"paused", [&] { t().togglePlayPause(); }, false},
        {"resumed", [&] { t().togglePlayPause(); }, true},
        {"stalled", [&] { audio.setActivity(stream, audio::Stalled); }, true},
        {"ended",
         [&] {
             audio.setActivity(stream, audio::Stopped);
             main().时钟播放.tick();
         },
         false},
        {"window restored while idle", [&] { timer.setInterval(40); }, false},
    };
    // Each step acts and then ticks once. That tick decides whether the timer keeps running and
    // whether a bar is drawn.
    for (const Step& step : steps) {
        step.act();
        timer.tick();
        EXPECT_EQ(timer.interval(), step.runs ? 40u : 0u) << step.what;
        EXPECT_EQ(barShown(), step.runs) << step.what << ": the board shows only its background when still";
    }
}

// Cycling runs Off, Song, Playlist and back to Off. Song and Off leave 按钮快进 disabled, and Playlist
// enables it.
TEST_F(Transport, CyclingTheRepeatModes) {
    t().cycleLoopMode();
    EXPECT_EQ(t().loopMode.load(), LoopMode::Song);
    EXPECT_FALSE(main().按钮快进.enabled());
    t().cycleLoopMode();  // empty playlist: stays in 1
    EXPECT_EQ(t().loopMode.load(), LoopMode::Song);
    // The refusal is explained in a box, and the button keeps the Repeat1 picture.
    EXPECT_EQ(lastBox(), "暂无我的播放DJ，请添加本地 或 收藏DJ音乐");
    EXPECT_TRUE(samePicture(main().按钮循环.picture(), artwork::Transport::Repeat1));

    player->playlists().playlist.set({local("一", "/m/1.mp3")});
    t().cycleLoopMode();
    EXPECT_EQ(t().loopMode.load(), LoopMode::Playlist);
    EXPECT_TRUE(main().按钮快进.enabled());
    EXPECT_TRUE(samePicture(main().按钮循环.picture(), artwork::Transport::Repeat2));
    t().cycleLoopMode();
    EXPECT_EQ(t().loopMode.load(), LoopMode::Off);
    EXPECT_FALSE(main().按钮快进.enabled());
}

TEST_F(Transport, TheEndOfATrackFollowsTheRepeatMode) {
    player->playlists().playlist.set({local("一", "/m/1.mp3"), local("二", "/m/2.mp3")});
    audio.allow("/m/1.mp3", 10);
    // The values 0, 1 and 2 are cast to LoopMode. At a track's end, 0 stops, 1 asks for the same
    // entry again, and 2 moves on to entry 2.
    for (int mode : {0, 1, 2}) {
        // Cleared for each mode, so each mode's count of starts is its own.
        spawned.clear();
        t().loopMode = static_cast<LoopMode>(mode);
        t().currentIndex = 1;
        t().currentSong.set(local("一", "/m/1.mp3"));
        openNow();
        // A position of 9.4 s shows as 9, because the progress bar holds whole seconds.
        audio.setPositionSeconds(t().audioStream(), 9.4);
        main().时钟播放.tick();
        EXPECT_EQ(main().滚动条进度.position(), 9) << mode << ": still playing";
        audio.setPositionSeconds(t().audioStream(), 10);
        audio.setActivity(t().audioStream(), audio::Stopped);  // the stream ran out
        // The end is seen only on a tick after the stream stops. That tick resets the progress
        // display, stops the timer and shows the Play picture.
        main().时钟播放.tick();
        EXPECT_EQ(main().滚动条进度.position(), 0) << mode;
        EXPECT_EQ(main().透明标签开始时间.text(), "00:00") << mode;
        EXPECT_EQ(main().时钟播放.interval(), 0u) << mode;
        EXPECT_TRUE(samePicture(main().按钮播放.picture(), artwork::Transport::Play)) << mode;
        EXPECT_EQ(spawned.size(), mode == 0 ? 0u : 1u) << mode;
        EXPECT_EQ(t().currentIndex.load(), mode == 2 ? 2 : 1) << mode;
    }
}

TEST_F(Transport, AnAudioTrackEndsWhenItsStreamRunsOutNotAtItsAnnouncedLength) {
    audio.allow("/m/vbr.mp3", 5);  // a length guessed from the first bit rate: half the real one
    t().loopMode = LoopMode::Song;
    t().currentSong.set(local("变速", "/m/vbr.mp3"));
    openNow();
    AudioPlayer::Handle stream = t().audioStream();
    // Set to Playing so the ticks below see a sounding stream.
    audio.setActivity(stream, audio::Playing);
    spawned.clear();
    // Positions past the announced 5 s still count as playing, and 9.9 s shows as "00:09".
    for (double at : {5.0, 7.2, 9.9}) {
        audio.setPositionSeconds(stream, at);
        main().时钟播放.tick();
        EXPECT_EQ(main().时钟播放.interval(), 1000u) << at << ": the stream still plays";
    }
    EXPECT_EQ(main().透明标签开始时间.text(), "00:09");
    EXPECT_TRUE(spawned.empty());

    audio.setActivity(stream, audio::Paused);  // paused: a standing stream is no end
    main().时钟播放.tick();
    EXPECT_TRUE(spawned.empty());
    t().togglePlayPause();  // playing again, then it runs out
    audio.setActivity(stream, audio::Stopped);
    main().时钟播放.tick();
    // Only a stopped stream ends the track. The timer stops, and Song mode asks for one start.
    EXPECT_EQ(main().时钟播放.interval(), 0u);
    EXPECT_EQ(spawned.size(), 1u) << "repeat mode 1 asks for the song again";
}

TEST_F(Transport, ProgressSeeksAndVolume) {
    audio.allow("/m/1.mp3", 100);
    t().currentSong.set(local("一", "/m/1.mp3"));
    openNow();
    AudioPlayer::Handle stream = t().audioStream();

    // A position of 42.7 s shows as "00:42" at position 42. The tick also records 42 as the last
    // progress, which a user move is compared against.
    audio.setPositionSeconds(stream, 42.7);
    main().时钟播放.tick();
    EXPECT_EQ(main().透明标签开始时间.text(), "00:42");
    EXPECT_EQ(main().滚动条进度.position(), 42);
    EXPECT_EQ(t().lastProgress(), 42);
    EXPECT_NE(t().spectrumColour(), 0u);

    main().滚动条进度.userMoved(42);  // the timer's own position: no seek
    // seekedTo gives -1 while no seek has been made.
    EXPECT_EQ(audio.seekedTo(stream), -1);
    main().滚动条进度.userMoved(0);  // a seek to 0 is ignored
    EXPECT_EQ(audio.seekedTo(stream), -1);
    main().滚动条进度.userMoved(60);
    // A move to 60 seeks to the table entry for second 60 and shows 60 on the mirror.
    EXPECT_EQ(audio.seekedTo(stream), 60 * 176400);
    EXPECT_EQ(main().滚动条进度.mirror(), 60);
    main().滚动条进度.setMaximum(500);  // a position outside the table is ignored
    // The 100 s track has a 100-entry table, so 300 lies beyond it and the earlier seek stands.
    main().滚动条进度.userMoved(300);
    EXPECT_EQ(audio.seekedTo(stream), 60 * 176400);

    struct Volume {
        int position;
        artwork::Transport picture;
    };
    // The volume picture changes at 5 and 50: 4 is low, 5 to 49 is medium, and 50 is high. The
    // engine gets position / 100, so 49 becomes 0.49.
    const Volume volumes[] = {{4, artwork::Transport::VolumeLow},
                              {5, artwork::Transport::VolumeMedium},
                              {49, artwork::Transport::VolumeMedium},
                              {50, artwork::Transport::VolumeHigh}};
    for (const Volume& v : volumes) {
        main().滑块条音量.userMoved(v.position);
        EXPECT_TRUE(samePicture(main().按钮音量.picture(), v.picture)) << v.position;
        EXPECT_FLOAT_EQ(audio.volumeOf(stream), v.position / 100.0f);
    }
}

TEST_F(Transport, AlbumWindowRowsPlayTheirSongWithTheAlbumName) {
    AlbumRecord album;
    album.key = "7";
    album.name = "夜店专辑";
    // The chart holds one album, keyed "7". song carries "7" in f1, while orphan carries "99",
    // which no album has.
    player->state().albumChart.set({album});
    SongRecord song = network("第一首", "http://h/1.mp3", "");
    song.f1 = "7";
    SongRecord orphan = network("无主", "http://h/2.mp3", "");
    orphan.f1 = "99";
    player->state().albumSongs.set({song, orphan});
    auto& list = windows->albumWindow.超级列表框专辑;
    list.addColumn({"音乐名称", 230});
    list.addColumn({"时间", 80});
    list.addColumn({"试听", 30, true, 25, 15});
    list.addRow({"第一首"});
    list.addRow({"无主"});

    // The click only hands the row to the list plays; what runs there asks for
    // a debounced start or not. Returns how many it asked for.
    auto click = [&](int row, int column) {
        // Every click, even one out of range, hands one job to spawned. Running that job shows
        // whether it asked for a start of its own.
        std::size_t before = spawned.size();
        list.clickCell(row, column);
        EXPECT_EQ(spawned.size(), before + 1);
        runOffUi(spawned.back());
        return spawned.size() - before - 1;
    };
    // Row 5 does not exist, so the job asks for nothing.
    EXPECT_EQ(click(5, 1), 0u) << "out of range: ignored";
    EXPECT_EQ(click(1, 2), 1u);
    // The title joins the album name and the song title with a dash.
    EXPECT_EQ(main().透明标签歌标题.text(), "夜店专辑—第一首");
    EXPECT_EQ(t().currentSong.get().f8, "http://h/1.mp3");
    // Icon 2 marks the row being played, and a row left behind gets icon 1.
    EXPECT_EQ(list.cellIcon(1, 3), 2);
    EXPECT_EQ(click(2, 1), 0u) << "no album in the chart has it: marked but not played";
    EXPECT_EQ(list.cellIcon(1, 3), 1);
    EXPECT_EQ(list.cellIcon(2, 3), 2);
    // Nothing was played from the playlist, so currentIndex stays 0.
    EXPECT_EQ(t().currentIndex.load(), 0);
}

TEST_F(Transport, ThreeQuickRequestsOpenOnlyTheLastOneASecondAfterIt) {
    useRealThreads();
    clock.makeOtherThreadsWait();
    player->playlists().playlist.set({local("一", "/m/1.mp3"), local("二", "/m/2.mp3"), local("三", "/m/3.mp3")});
    for (int i = 1; i <= 3; ++i) audio.allow("/m/" + std::to_string(i) + ".mp3", 10);
    t().loopMode = LoopMode::Playlist;

    // The clicks come at t = 0, 300 and 600 ms. Each starts a thread that sleeps a second, and
    // waitForSleepers holds time still until that thread is asleep.
    for (int click = 1; click <= 3; ++click) {
        main().按钮快进.click();
        ASSERT_TRUE(clock.waitForSleepers(click));
        if (click < 3) clock.advance(300);
    }
    // The index moves at once on each click, so three steps from no entry reach 3.
    EXPECT_EQ(t().currentIndex.load(), 3);
    // Each earlier request wakes, sees a later one waiting and gives up.
    auto waitPending = [this](int n) {
        // Polls for up to ten seconds (2000 × 5 ms) until the count of waiting switches reaches n.
        for (int i = 0; i < 2000 && t().pendingSwitches() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return t().pendingSwitches() == n;
    };
    clock.advance(400);  // t = 1000
    ASSERT_TRUE(waitPending(2));
    clock.advance(300);  // t = 1300
    ASSERT_TRUE(waitPending(1));
    clock.advance(299);  // 999 ms after the last click: still waiting
    EXPECT_TRUE(audio.opened().empty());
    // This brings the clock to t = 1600, one second after the last click.
    clock.advance(1);
    // The play thread opens the last song, then waits its second.
    for (int i = 0; i < 2000 && audio.opened().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto opened = audio.opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, "/m/3.mp3");
    // After opening, the play thread sleeps one more second, and the checks below follow that
    // second.
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1000);
    joinThreads();
    EXPECT_FALSE(t().switchInProgress.load());
    EXPECT_EQ(t().pendingSwitches(), 0);
    EXPECT_EQ(main().透明标签歌标题.colour(), ui::rgb(255, 255, 0));
}

TEST_F(Transport, ALaterRequestOvertakesAnOpenUnderWay) {
    useRealThreads();
    clock.makeOtherThreadsWait();
    audio.allow("/m/good.mp3", 10);
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };

    // The dead song's alternative fails on the first attempt, and the thread then waits a second
    // before its token attempt.
    t().play(network("坏", "http://h/dead.mp3", "http://h/dead-alt.mp3"), "坏");
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1000);  // its second is up: the first attempt fails and waits its second
    ASSERT_TRUE(waitFor([&] { return audio.opened().size() == 1; }));
    ASSERT_TRUE(clock.waitForSleepers(1));

    // The progress timer still ticks while a track opens: no stream, so "00:00" and no end.
    main().时钟播放.setInterval(1000);
    main().滚动条进度.setMaximum(0);
    main().时钟播放.tick();
    std::vector<std::string> progressTextsWhileOpening{main().透明标签开始时间.text()};
    EXPECT_EQ(main().时钟播放.interval(), 1000u) << "no track end while opening";

    // A second request arrives while the first one waits between its attempts.
    t().play(local("好", "/m/good.mp3"), "好");
    ASSERT_TRUE(clock.waitForSleepers(2));
    clock.advance(1000);  // the dead song gives up without its second attempt; the good one opens
    ASSERT_TRUE(waitFor([&] { return audio.opened().size() == 2; }));
    ASSERT_TRUE(clock.waitForSleepers(1));
    clock.advance(1000);
    joinThreads();

    auto opened = audio.opened();
    // Only the dead song's alternative and the good file were opened, so there were two attempts
    // in all.
    EXPECT_EQ(opened[0].url, "http://h/dead-alt.mp3");
    EXPECT_EQ(opened[1].file, "/m/good.mp3") << "no token attempt for the song that was overtaken";
    EXPECT_EQ(progressTextsWhileOpening, (std::vector<std::string>{"00:00"}));
    EXPECT_EQ(main().透明标签歌标题.text(), "好");
    EXPECT_EQ(main().透明标签歌标题.colour(), ui::rgb(255, 255, 0));
    // Only the good song counts as a play.
    EXPECT_EQ(player->state().currentUser.get().playCount, 1);
}

}  // namespace
}  // namespace vd::test
