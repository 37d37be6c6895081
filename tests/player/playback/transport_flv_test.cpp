// The FLV side of the transport, on the real FLV movie with scripted streams:
// how a track opens, pauses and resumes, what its end leads to, and that
// switching to an audio track silences it. Also the transport's hover pictures.
#include "common/paths.h"
#include "common/settings.h"
#include "platform/flash/flash_control.h"
#include "player/artwork.h"
#include "tests/player/playback/fake_audio.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/flv_fixture.h"
#include "tests/support/scripted_net_stream.h"

#include <deque>
#include <memory>

namespace vd::test {
namespace {

// Title goes into f3, the main location into f8 and the alternative into f9, the fields the
// transport reads.
SongRecord song(std::string title, std::string main, std::string alternative = {}) {
    SongRecord s;
    s.f3 = std::move(title);
    s.f8 = std::move(main);
    s.f9 = std::move(alternative);
    return s;
}

struct FlvTransport : PlayerFixture {
    FlvTransport() {
        // Unless a test changes it, every stream the movie opens lasts 30 s and reports a full
        // buffer.
        streams.prepare = fullBuffer(30);
        useEngines(audio, streams);
    }

    // Streams of this length that report a full buffer at the movie's next call, as
    // a stream that plays does.
    static std::function<void(ScriptedStreamState&)> fullBuffer(double seconds) {
        // The queued status is delivered at the movie's next call, so the track counts as playing
        // once opened.
        return [seconds](ScriptedStreamState& s) {
            s.duration = seconds;
            s.pending.push_back("NetStream.Buffer.Full");
        };
    }
    ~FlvTransport() override {
        // The player goes first so that nothing still drives the engine while it is freed and
        // settings are reset.
        player.reset();
        audio.free();  // the real engine, where a test started it
        settings::resetToDefaults();
    }

    // A player whose transport drives this audio engine and an FLV movie on these streams.
    void useEngines(FakeAudio& engine, ScriptedStreams& movieStreams) {
        makePlayer({.audio = &engine});
        // The control must be attached before the movie is set, and bind comes last, once video
        // and audio are in place.
        player->video().flashHost.attachControl(std::make_shared<flash::FlashControl>(movieStreams.opener()));
        player->video().flashHost.setMovie(std::string(flash::kFlvPlayerMovie));
        player->bind();
    }

    vd::Transport& t() { return player->transport(); }
    MainWindow& main() { return windows->mainWindow; }
    void openNow() {
        // playCurrentTrack runs off the UI thread, as it does in the player.
        runOffUi([this] { t().playCurrentTrack(); });
    }
    void open(const SongRecord& s) {
        t().currentSong.set(s);
        openNow();
    }
    bool shows(const ui::Picture& a, artwork::Transport b) { return a.image() == artwork::transport(b).image(); }

    FakeAudio audio;
    ScriptedStreams streams;
};

// Each case gets its own engine and streams. Deques never move their elements on emplace_back, so
// the references held by earlier players and by s stay valid.
TEST_F(FlvTransport, OpensTheAlternativeFirstThenTheMainUrlWithTheToken) {
    struct Case {
        const char* name;
        SongRecord song;
        std::vector<std::string> found;  // names that open
        bool foundWithToken;             // the main URL opens once the token is behind it
        std::vector<std::string> asked;  // names asked for, a token shown as "+token"
        bool opens;
    };
    const std::string mainUrl = "http://h/songs/9.flv";
    const std::string alternative = "http://h/alt/9.flv";
    const Case cases[] = {
        {"local file", song("本地", "/m/a.flv"), {"/m/a.flv"}, false, {"/m/a.flv"}, true},
        {"local file missing", song("本地", "/m/a.flv"), {}, false, {"/m/a.flv"}, false},
        {"alternative opens", song("网", mainUrl, alternative), {alternative}, true, {alternative}, true},
        {"main with token", song("网", mainUrl, alternative), {}, true, {alternative, mainUrl + "+token"}, true},
        {"both missing", song("网", mainUrl, alternative), {}, false, {alternative, mainUrl + "+token"}, false},
        {"no alternative", song("网", mainUrl), {}, true, {mainUrl + "+token"}, true},
    };
    std::deque<FakeAudio> engines;
    std::deque<ScriptedStreams> movies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStreams& s = movies.emplace_back();
        useEngines(engines.emplace_back(), s);
        s.found.insert(c.found.begin(), c.found.end());
        s.prepare = fullBuffer(65.4);
        // When foundWithToken is set, any request that starts with mainUrl + "&" and has more
        // after it becomes findable while opening. This stands in for a URL with a token behind
        // it.
        s.whileOpening = [&, mainUrl](const std::string& name) {
            if (c.foundWithToken && name.rfind(mainUrl + "&", 0) == 0 && name.size() > mainUrl.size() + 1)
                s.found.insert(name);
        };
        int plays = player->state().currentUser.get().playCount;

        open(c.song);

        std::vector<std::string> asked;
        for (const std::string& name : s.requested) {
            // Requests with "?start=" come from the movie itself and are left out.
            if (name.find("?start=") != std::string::npos) continue;  // the movie's own re-requests
            bool token = name.rfind(c.song.f8 + "&", 0) == 0 && paths::isNetworkPath(c.song.f8);
            asked.push_back(token ? c.song.f8 + "+token" : name);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(engines.back().opened().empty()) << "an FLV track never goes to the audio engine";
        EXPECT_EQ(t().mediaKind(), MediaKind::Flv);
        EXPECT_EQ(main().透明标签歌标题.colour(), c.opens ? ui::rgb(255, 255, 0) : ui::rgb(128, 128, 128));
        EXPECT_EQ(main().时钟播放.interval(), c.opens ? 1000u : 0u);
        EXPECT_EQ(main().时钟画频谱.interval(), 0u) << "no spectrum for FLV";
        // The play count rises by one only for a track that opened.
        EXPECT_EQ(player->state().currentUser.get().playCount, plays + (c.opens ? 1 : 0));
        EXPECT_FALSE(main().图片框等待.visible());
        EXPECT_FALSE(t().switchInProgress.load());
        if (c.opens) {
            // A 65.4 s stream shows "01:05" and a bar maximum of 65: the fraction is dropped.
            EXPECT_EQ(t().lengthText(), "01:05");
            EXPECT_EQ(main().滚动条进度.maximum(), 65);
            EXPECT_TRUE(shows(main().按钮播放.picture(), artwork::Transport::Pause));
            ASSERT_FALSE(s.opened.empty());
            EXPECT_TRUE(s.last().playing);
        } else {
            EXPECT_EQ(t().lengthText(), "");
        }
    }

    // The movie keeps the last track's total time: a missing track after one that
    // played still fails.
    useEngines(audio, streams);
    streams.found = {"/m/a.flv"};
    open(song("好", "/m/a.flv"));
    ASSERT_EQ(main().透明标签歌标题.colour(), ui::rgb(255, 255, 0));
    // Because the movie keeps the total time of the previous track, this case checks that a
    // missing file still shows as failed.
    open(song("缺", "/m/missing.flv"));
    EXPECT_EQ(main().透明标签歌标题.colour(), ui::rgb(128, 128, 128));
    EXPECT_EQ(t().lengthText(), "");
}

TEST_F(FlvTransport, PlayPausesAndResumesTheMovieAndLeavesTheAudioEngineAlone) {
    streams.found = {"/m/a.flv"};
    open(song("片", "/m/a.flv"));
    ScriptedStreamState& flv = streams.last();
    ASSERT_TRUE(flv.playing);

    t().pressPlay();  // playing: pause
    EXPECT_FALSE(flv.playing);
    EXPECT_EQ(flv.pauses, 1);
    EXPECT_EQ(player->video().state(), FlvState::Paused);
    EXPECT_TRUE(shows(main().按钮播放.picture(), artwork::Transport::Play));
    EXPECT_TRUE(shows(windows->trayPopupWindow.按钮播放1.picture(), artwork::Transport::Play));
    EXPECT_FALSE(t().playbackActive());

    // The movie reports 12.6 s. A tick while paused shows "00:12" and keeps the timer running.
    flv.time = 12.6;
    main().时钟播放.tick();  // paused: the position stands, no end
    EXPECT_EQ(main().透明标签开始时间.text(), "00:12");
    EXPECT_EQ(main().时钟播放.interval(), 1000u);

    t().pressPlay();  // paused: resume
    EXPECT_TRUE(flv.playing);
    EXPECT_EQ(flv.plays, 2);
    EXPECT_NE(player->video().state(), FlvState::Paused);
    EXPECT_TRUE(shows(main().按钮播放.picture(), artwork::Transport::Pause));
    EXPECT_TRUE(t().playbackActive());
    EXPECT_TRUE(audio.opened().empty());
    EXPECT_TRUE(spawned.empty()) << "no new request for a pause or a resume";

    // A stream that runs dry while playing counts as stopped: play asks for the
    // track again rather than pausing it.
    flv.pending.push_back("NetStream.Buffer.Empty");
    t().pressPlay();
    EXPECT_TRUE(flv.playing);
    EXPECT_EQ(flv.pauses, 1);
    EXPECT_EQ(spawned.size(), 1u);
    spawned.clear();
    // A full buffer is queued again so the stream counts as playing for the seek and the switch
    // that follow.
    flv.pending.push_back("NetStream.Buffer.Full");

    // A seek goes to the movie.
    main().滚动条进度.userMoved(20);
    EXPECT_DOUBLE_EQ(flv.seekedTo, 20);

    // The next track is audio: the FLV track stops sounding.
    audio.allow("/m/b.mp3", 10);
    // Opening an audio track pauses the movie once more, so pauses goes from 1 to 2.
    open(song("歌", "/m/b.mp3"));
    EXPECT_FALSE(flv.playing);
    EXPECT_EQ(flv.pauses, 2);
    EXPECT_EQ(t().mediaKind(), MediaKind::Audio);
    // Pausing and resuming the audio track leaves the movie paused.
    t().pressPlay();
    // Two presses pause and resume the audio track. The movie's play and pause counts must stay at
    // 2.
    t().pressPlay();
    EXPECT_FALSE(flv.playing);
    EXPECT_EQ(flv.pauses, 2);
    EXPECT_EQ(flv.plays, 2);
}

TEST_F(FlvTransport, TheEndOfAnFlvTrackFollowsTheRepeatMode) {
    player->playlists().playlist.set({song("一", "/m/1.flv"), song("二", "/m/2.flv")});
    streams.found = {"/m/1.flv", "/m/2.flv"};
    streams.prepare = fullBuffer(10.5);
    // Mode 0 stops at the end, mode 1 replays the same track, and mode 2 moves from index 1 to 2,
    // which is "/m/2.flv".
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        spawned.clear();
        t().loopMode = static_cast<LoopMode>(mode);
        t().currentIndex = 1;
        open(song("一", "/m/1.flv"));
        ASSERT_EQ(main().滚动条进度.maximum(), 10);
        // At 9.9 s of 10.5 s the tick shows position 9 and does not treat it as the end.
        streams.last().time = 9.9;
        main().时钟播放.tick();
        EXPECT_EQ(main().滚动条进度.position(), 9) << "still playing";
        EXPECT_EQ(main().时钟播放.interval(), 1000u);
        EXPECT_TRUE(spawned.empty());

        streams.last().time = 10.5;
        // The end comes from the "NetStream.Play.Stop" status at 10.5 s. The tick then resets the
        // bar and clock, stops the timer and spawns a start only for modes 1 and 2.
        streams.last().pending.push_back("NetStream.Play.Stop");
        main().时钟播放.tick();
        EXPECT_EQ(main().滚动条进度.position(), 0);
        EXPECT_EQ(main().透明标签开始时间.text(), "00:00");
        EXPECT_EQ(main().时钟播放.interval(), 0u);
        EXPECT_TRUE(shows(main().按钮播放.picture(), artwork::Transport::Play));
        EXPECT_EQ(spawned.size(), mode == 0 ? 0u : 1u);
        EXPECT_EQ(t().currentIndex.load(), mode == 2 ? 2 : 1);
        EXPECT_EQ(t().currentSong.get().f8, mode == 2 ? "/m/2.flv" : "/m/1.flv");
    }

    // A stopped movie starts its track again from the play button.
    spawned.clear();
    // The press is checked with no switch marked as in progress, so the stopped movie leads to
    // exactly one new start.
    t().switchInProgress = false;
    t().pressPlay();
    EXPECT_EQ(spawned.size(), 1u);
}

// The same on the real movie and audio engine with an FLV made here.
TEST_F(FlvTransport, ARealFlvFilePausesResumesAndEnds) {
    const std::string file = (center / "真.flv").string();
    ASSERT_TRUE(writeFlv(file, 3.0, 440));
    // The dummy driver is chosen before init so the real engine runs without sound output.
    settings::set("audio.driver", "dummy");
    ASSERT_TRUE(audio.init());
    // The video panel must be created before opening, so the real movie can play the file.
    player->video().create(&main(), 0, 0, 0, 0);

    open(song("真", file));
    EXPECT_EQ(main().透明标签歌标题.colour(), ui::rgb(255, 255, 0));
    EXPECT_EQ(t().lengthText(), "00:03");
    EXPECT_EQ(main().滚动条进度.maximum(), 3);
    ASSERT_TRUE(waitUntil([&] { return player->video().state() == FlvState::Playing; }));

    t().pressPlay();
    EXPECT_EQ(player->video().state(), FlvState::Paused);
    EXPECT_TRUE(shows(main().按钮播放.picture(), artwork::Transport::Play));
    t().pressPlay();
    EXPECT_TRUE(waitUntil([&] { return player->video().state() == FlvState::Playing; }));
    EXPECT_TRUE(shows(main().按钮播放.picture(), artwork::Transport::Pause));

    // The progress timer finds the end; repeat mode 0 stops there.
    EXPECT_TRUE(waitUntil([&] {
        main().时钟播放.tick();
        return main().时钟播放.interval() == 0u;
    }));
    EXPECT_EQ(main().透明标签开始时间.text(), "00:00");
    EXPECT_EQ(main().滚动条进度.position(), 0);
    EXPECT_TRUE(shows(main().按钮播放.picture(), artwork::Transport::Play));
    EXPECT_TRUE(spawned.empty());
    // The FLV never reached the audio engine, even with the real engine running.
    EXPECT_TRUE(audio.opened().empty());
}

// Each step enters or leaves a control and checks the picture its button shows. The play button's
// picture depends on whether a track is playing.
TEST_F(FlvTransport, HoverPicturesFollowTheButtonAndWhetherATrackPlays) {
    using P = artwork::Transport;
    auto& back = main().按钮后退;
    auto& next = main().按钮快进;
    auto& play = main().按钮播放;
    struct Step {
        const char* what;
        ui::Control& control;
        bool enter;
        ui::Button& button;
        P picture;
    };
    auto run = [&](const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (s.enter) s.control.mouseEnter();
            else s.control.mouseLeave();
            EXPECT_TRUE(shows(s.button.picture(), s.picture)) << s.what;
        }
    };
    run({{"previous entered", back, true, back, P::PreviousHovered},
         {"previous left", back, false, back, P::Previous},
         {"next entered", next, true, next, P::NextHovered},
         {"next left", next, false, next, P::Next},
         {"play entered, nothing plays", play, true, play, P::PlayHovered},
         {"play left, nothing plays", play, false, play, P::Play}});

    streams.found = {"/m/a.flv"};
    open(song("片", "/m/a.flv"));
    run({{"play entered while playing", play, true, play, P::PauseHovered},
         {"play left while playing", play, false, play, P::Pause}});
    t().pressPlay();
    run({{"play entered while paused", play, true, play, P::PlayHovered},
         {"play left while paused", play, false, play, P::Play}});

    // The volume slider is hidden first so the test can see it appear when the mouse enters the
    // volume button.
    main().滑块条音量.setVisible(false);
    main().按钮音量.mouseEnter();
    EXPECT_TRUE(main().滑块条音量.visible());
    main().按钮音量.mouseLeave();
    EXPECT_TRUE(main().滑块条音量.visible()) << "the slider stays until the mouse leaves the slider";
    main().滑块条音量.mouseLeave();
    EXPECT_FALSE(main().滑块条音量.visible());
}

}  // namespace
}  // namespace vd::test
