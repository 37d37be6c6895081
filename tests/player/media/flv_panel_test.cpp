// FlvPanel and FlashHost over the movie with scripted streams: reply parsing,
// time texts, the state mapping, and the right clicks create swallows.
#include "player/media/flv_panel.h"

#include "common/hooks.h"
#include "platform/ui/controls.h"
#include "tests/support/headless_loop.h"
#include "tests/support/scripted_net_stream.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace vd;

TEST(FlvPanelText, TextBetweenFindsTheMarkersInAnyCaseAndCutsTheTextAsItIs) {
    struct Case {
        std::string text, expected;
    };
    // The first start marker, and the first end marker after it, are found regardless of case, and
    // the text between is returned with its case unchanged. A missing end marker gives an empty
    // result. An empty first match is not skipped for a later one, and </STRING> ends the text at
    // a.
    const Case cases[] = {
        {"<string>1</string>", "1"},
        {"<STRING>Ab</String>", "Ab"},
        {"<number>100</number>", ""},
        {"<string>1", ""},
        {"", ""},
        {"x<string></string><string>2</string>", ""},
        {"<string>a</STRING>b</string>", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(FlvPanel::textBetween(c.text, "<string>", "</string>"), c.expected) << c.text;
}

TEST(FlvPanelText, TimeTextsOfExactlyTwoPartsGiveSeconds) {
    // Only texts of exactly two colon-separated parts count, so 03:25 is 3*60+25 = 205 and 102:05
    // is 6125. Three parts, no colon or non-numbers give 0, and a minute count too large for an
    // int clamps to INT_MAX.
    const std::pair<std::string, int> cases[] = {
        {"03:25", 205}, {"00:00", 0}, {"102:05", 6125}, {"", 0},
        {"1:02:03", 0}, {"205", 0},   {"NaN:NaN", 0},   {"99999999999999999999:00", INT_MAX},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(timeTextSeconds(text), seconds) << text;
}

// The spawner runs each task at once on the calling thread, so replies are in place when a call
// returns; the destructor clears it again. The control opens streams through the scripted ones,
// and the player movie is set so the panel has something to talk to.
struct FlvPanelTest : ::testing::Test {
    test::ScriptedStreams streams;
    FlvPanel panel;

    FlvPanelTest() {
        hooks::setSpawner([](std::function<void()> task) { task(); });
        panel.flashHost.attachControl(std::make_shared<flash::FlashControl>(streams.opener()));
        panel.flashHost.setMovie(std::string(flash::kFlvPlayerMovie));
    }
    ~FlvPanelTest() override { hooks::setSpawner(nullptr); }

    // open marks the name as found before setUrl so the scripted stream opens; raise queues a
    // status code on the most recent stream.
    void open(const std::string& name) {
        streams.found.insert(name);
        panel.setUrl(name);
    }
    void raise(const char* code) { streams.last().pending.push_back(code); }
};

TEST_F(FlvPanelTest, StateFollowsThePlayStateAndTheStreamStatus) {
    using Step = std::function<void(FlvPanelTest&)>;
    // The cases run in order on one panel, so each expected state depends on the steps before it.
    // play toggles between pause and resume, a full buffer gives Playing, an empty one Buffering
    // and a flush PlayingOther. A movie other than the player's reads as Stopped.
    const std::tuple<const char*, Step, FlvState> cases[] = {
        {"nothing open", [](FlvPanelTest&) {}, FlvState::Stopped},
        {"just started", [](FlvPanelTest& t) { t.open("a.flv"); }, FlvState::PlayingOther},
        {"buffer full", [](FlvPanelTest& t) { t.raise("NetStream.Buffer.Full"); }, FlvState::Playing},
        {"buffer empty", [](FlvPanelTest& t) { t.raise("NetStream.Buffer.Empty"); }, FlvState::Buffering},
        {"buffer flush", [](FlvPanelTest& t) { t.raise("NetStream.Buffer.Flush"); }, FlvState::PlayingOther},
        {"seeked", [](FlvPanelTest& t) { t.panel.seek(10); }, FlvState::PlayingOther},
        {"paused", [](FlvPanelTest& t) { t.panel.play(); }, FlvState::Paused},
        {"resumed", [](FlvPanelTest& t) { t.panel.play(); }, FlvState::PlayingOther},
        {"resumed, full", [](FlvPanelTest& t) { t.raise("NetStream.Buffer.Full"); }, FlvState::Playing},
        {"stopped", [](FlvPanelTest& t) { t.panel.stop(); }, FlvState::Stopped},
        {"not found", [](FlvPanelTest& t) { t.panel.setUrl("missing.flv"); }, FlvState::NotFound},
        {"no movie", [](FlvPanelTest& t) { t.panel.flashHost.setMovie("other.swf"); }, FlvState::Stopped},
    };
    for (const auto& [what, step, state] : cases) {
        step(*this);
        EXPECT_EQ(panel.state(), state) << what;
    }
}

TEST_F(FlvPanelTest, TimesAndPlayStateReadFromTheMovie) {
    EXPECT_EQ(panel.totalTimeText(), "") << "no metadata yet reads empty";
    EXPECT_EQ(panel.totalSeconds(), 0);
    EXPECT_EQ(panel.playTimeText(), "00:00");

    // prepare fills in each new stream's state before use; a time of 62.9 truncates to 62 seconds,
    // shown as 01:02.
    streams.prepare = [](test::ScriptedStreamState& s) {
        s.duration = 205;
        s.loaded = s.total = 50000;
    };
    open("a.flv");
    streams.last().time = 62.9;
    EXPECT_EQ(panel.totalTimeText(), "03:25");
    EXPECT_EQ(panel.totalSeconds(), 205);
    EXPECT_EQ(panel.playTimeText(), "01:02");
    EXPECT_EQ(panel.playSeconds(), 62);
    EXPECT_EQ(panel.playTimeLabel(), "01:02/03:25");
    EXPECT_EQ(panel.url(), "a.flv");
    EXPECT_EQ(panel.playState(), FlvState::Playing);
    EXPECT_EQ(panel.streamStatus(), "NetStream.Play.Start");
    EXPECT_EQ(panel.bufferPercent(), 0) << "the fill comes back as a number, which reads as 0";

    // The panel's volume of 30 reaches the stream divided by 100.
    panel.setVolume(30);
    EXPECT_DOUBLE_EQ(streams.last().volume, 0.3);
}

TEST_F(FlvPanelTest, AMissingUrlIsAskedForThreeTimesMoreWithStartThenStaysNotFound) {
    // The first request uses the URL as given and each of the three retries adds ?start=0; later
    // state calls request nothing more, so the count stays at 4.
    panel.setUrl("http://127.0.0.1/none.flv");
    const std::string again = "http://127.0.0.1/none.flv?start=0";
    EXPECT_EQ(streams.requested, (std::vector<std::string>{"http://127.0.0.1/none.flv", again, again, again}));
    EXPECT_EQ(panel.state(), FlvState::NotFound);
    EXPECT_EQ(panel.state(), FlvState::NotFound);
    EXPECT_EQ(streams.requested.size(), 4u);
}

// Without a parent, create fails and leaves no host window or control, while setVariable still
// runs and callFunction returns empty. With a parent, the host window takes the given rectangle,
// but left, top, width and height stay 0 until move sets them. A later create without a parent
// succeeds and keeps the first parent.
TEST(FlashHostTest, CreateNeedsAParentAndLeavesTheRectangleToMove) {
    ui::Window window{ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}}};
    FlashHost host;
    EXPECT_FALSE(host.create(nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(host.hostWindow().exists);
    EXPECT_FALSE(host.control());
    host.setVariable("flvurl", "a.flv");
    EXPECT_EQ(host.callFunction("<invoke name='qbfzt' returntype='xml'></invoke>"), "") << "no control: empty";

    EXPECT_TRUE(host.create(&window, 5, 6, 7, 8));
    EXPECT_EQ(host.parentWindow(), &window);
    EXPECT_TRUE(host.control());
    EXPECT_EQ(host.hostWindow().rect, (ui::Rect{5, 6, 7, 8}));
    EXPECT_EQ(std::tuple(host.left(), host.top(), host.width(), host.height()), std::tuple(0, 0, 0, 0));

    host.move(10, 20, 300, 200);
    EXPECT_EQ(host.width(), 300);
    EXPECT_EQ(host.hostWindow().rect, (ui::Rect{10, 20, 300, 200}));

    EXPECT_TRUE(host.create(nullptr, 0, 0, 0, 0)) << "the earlier parent stays";
    EXPECT_EQ(host.parentWindow(), &window);
}

// A headless loop on a fake clock, plus a window holding a label and a list; report records each
// reported click's x, y and flags.
struct RightClicks : ::testing::Test {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};
    ui::Window window{ui::WindowSpec{"岚川DJ音乐-播放器", {50, 50, 978, 603}}};
    ui::Label label{window, "标签", {10, 10, 100, 20}};
    ui::ListView list{window, "超级列表框ex", {0, 0, 629, 356}};
    std::vector<std::tuple<int, int, int>> reported;
    RightClickCallback report = [this](int x, int y, int flags) { reported.emplace_back(x, y, flags); };

    // Both go through the window's right-button filter, and true means the click was swallowed.
    bool press(const ui::Control* on, ui::Point at) {
        return window.filterRightButton(ui::ButtonAction::Press, on, at);
    }
    bool release(const ui::Control* on) { return window.filterRightButton(ui::ButtonAction::Release, on, {1, 1}); }
};

TEST_F(RightClicks, CreateLoadsTheMovieAndSwallowsRightClicksOnTheWindowAndItsControls) {
    FlvPanel panel;
    // create loads flvplayer.Swf with full screen allowed and covers the window and the controls
    // it has at that moment. Presses are reported with the given point and flags 0, while releases
    // are swallowed without a report.
    panel.create(&window, 0, 0, 0, 0, report);
    EXPECT_EQ(panel.windowHandle(), &window);
    EXPECT_EQ(panel.flashHost.control()->movie(), "flvplayer.Swf");
    EXPECT_EQ(panel.flashHost.control()->allowFullScreen(), "true");
    EXPECT_EQ(panel.playTimeText(), "00:00") << "the movie answers";
    EXPECT_EQ(panel.state(), FlvState::Stopped);

    EXPECT_TRUE(press(nullptr, {400, 300}));
    EXPECT_TRUE(release(nullptr));
    EXPECT_TRUE(press(&label, {3, 4}));
    EXPECT_TRUE(release(&label));
    EXPECT_TRUE(press(&list, {600, 350}));
    EXPECT_EQ(reported, (std::vector<std::tuple<int, int, int>>{{400, 300, 0}, {3, 4, 0}, {600, 350, 0}}));

    // A control copied after create falls outside the panel's cover.
    ui::Control& later = window.copyControl(label);
    EXPECT_FALSE(press(&later, {1, 1})) << "controls made afterwards are not covered";
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(RightClicks, WithoutACallbackClicksAreSwallowedSilentlyAndFirstRecordsStay) {
    int earlierFilter = 0;
    window.rightButtonFilter = [&](ui::ButtonAction, const ui::Control*, ui::Point) {
        ++earlierFilter;
        return false;
    };
    FlvPanel first;
    // With no callback, covered presses are swallowed without a report, and presses on uncovered
    // controls reach the filter that was set before create.
    first.create(&window, 0, 0, 0, 0);
    EXPECT_TRUE(press(&label, {3, 4}));
    EXPECT_TRUE(reported.empty());

    ui::Control& later = window.copyControl(label);
    EXPECT_FALSE(press(&later, {1, 1}));
    EXPECT_EQ(earlierFilter, 1) << "what is not covered goes on to the earlier filter";

    // A second create covers only what is new; the others keep their first record.
    FlvPanel second;
    // The second panel covers only the later control, and the label keeps the first panel's silent
    // handling, so only the 7,8 press is reported.
    second.create(&window, 0, 0, 0, 0, report);
    EXPECT_TRUE(press(&later, {7, 8}));
    EXPECT_TRUE(press(&label, {3, 4}));
    EXPECT_EQ(reported, (std::vector<std::tuple<int, int, int>>{{7, 8, 0}}));
}

}  // namespace
