// The FLV player movie on scripted streams: its answers, its state machine, the
// toggle, the bounded re-requests and plays that overtake each other.
#include "common/hooks.h"
#include "common/settings.h"
#include "platform/flash/flash_control.h"
#include "tests/support/scripted_net_stream.h"

#include <gtest/gtest.h>

namespace {

using namespace vd;

// Wraps a value in the string element that the control's XML answers use, so that expectations
// read as the bare value.
std::string str(const std::string& value) { return "<string>" + value + "</string>"; }

// streams must come before control: control is built from streams.opener(), and members are built
// in the order they are declared.
struct MovieTest : ::testing::Test {
    test::ScriptedStreams streams;
    flash::FlashControl control{streams.opener()};

    // The spawner runs each task inline, so every re-request has finished by the time set()
    // returns and streams.requested can be checked at once.
    MovieTest() {
        // Re-requests run at once, on the thread that raised them.
        hooks::setSpawner([](std::function<void()> task) { task(); });
        control.setMovie(std::string(flash::kFlvPlayerMovie));
    }
    // Some tests change settings such as flash.max_rerequests; resetting them here keeps a lowered
    // budget from reaching the next test.
    ~MovieTest() override {
        hooks::setSpawner(nullptr);
        settings::resetToDefaults();
    }

    // Builds an invoke with single quotes, an XML return type and no arguments element; the first
    // test shows that double quotes and an empty arguments element give the same answer.
    std::string call(const std::string& function) {
        return control.callFunction("<invoke name='" + function + "' returntype='xml'></invoke>");
    }
    void set(const std::string& name, const std::string& value) { control.setVariable(name, value); }
    // The name is marked as found before flvurl is set, because setting flvurl opens the stream at
    // once.
    void open(const std::string& name) {
        streams.found.insert(name);
        set("flvurl", name);
    }
};

TEST_F(MovieTest, AnswersInTheExternalCallForms) {
    EXPECT_EQ(call("qbfzt"), str("0"));
    EXPECT_EQ(call("qbfzsj"), "<undefined/>") << "no metadata yet";
    EXPECT_EQ(call("qbfsj"), str("00:00"));
    EXPECT_EQ(call("qbfsjwb"), str("00:00/00:00"));
    EXPECT_EQ(call("huanchong"), "<number>0</number>");
    EXPECT_EQ(control.callFunction("<invoke name=\"qbfzt\" returntype=\"xml\"><arguments></arguments></invoke>"),
              str("0"));

    // An unknown function, plain text, an unclosed invoke, an invoke without a name and an empty
    // string all get an empty answer rather than an error form.
    for (const std::string& bad : {std::string("<invoke name='nosuch' returntype='xml'></invoke>"),
                                   std::string("qbfzt"), std::string("<invoke name='qbfzt' returntype='xml'>"),
                                   std::string("<invoke returntype='xml'></invoke>"), std::string()})
        EXPECT_EQ(control.callFunction(bad), "") << bad;

    set("flvurl", "http://h/a.flv?x=1&y=<2>");
    // The URL comes back XML-escaped: & becomes &amp; and the angle brackets become &lt; and &gt;.
    EXPECT_EQ(call("qurl"), str("http://h/a.flv?x=1&amp;y=&lt;2&gt;"));
}

TEST_F(MovieTest, WithoutItsMovieTheControlDoesNothing) {
    // Under another movie, setting flvurl opens nothing and calls answer empty, but movie() still
    // reports the name it was given.
    control.setMovie("other.swf");
    set("flvurl", "a.flv");
    EXPECT_TRUE(streams.requested.empty());
    EXPECT_EQ(call("qbfzt"), "");
    EXPECT_EQ(control.movie(), "other.swf");
}

TEST_F(MovieTest, AnOpenedStreamPlaysAndReportsItsTimesAndFill) {
    // prepare seeds each newly opened stream, so the stream opened by open() starts with these
    // numbers.
    streams.prepare = [](test::ScriptedStreamState& s) {
        s.duration = 205.9;
        s.loaded = 2500;
        s.total = 10000;
    };
    open("a.flv");
    ASSERT_EQ(streams.opened.size(), 1u);
    EXPECT_TRUE(streams.last().playing);
    EXPECT_EQ(streams.last().volumeWhenFirstPlayed, 1.0) << "full volume until told otherwise";
    EXPECT_EQ(call("qbfzt"), str("1"));
    EXPECT_EQ(call("flvbfzt"), str("NetStream.Play.Start"));
    EXPECT_EQ(call("qurl"), str("a.flv"));
    // 205.9 s is 3 whole minutes and 25.9 s; the fraction is dropped, giving 03:25.
    EXPECT_EQ(call("qbfzsj"), str("03:25"));
    EXPECT_EQ(call("qbfsjwb"), str("00:00/03:25"));
    // 2500 of 10000 bytes loaded gives 25.
    EXPECT_EQ(call("huanchong"), "<number>25</number>");

    streams.last().time = 6125.7;
    // 6125.7 s is 102 minutes and 5.7 s, giving 102:05 with a three-digit minute field.
    EXPECT_EQ(call("qbfsj"), str("102:05")) << "minutes are not cut to two digits";
    streams.last().loaded = 10000;
    EXPECT_EQ(call("huanchong"), "<number>100</number>");

    streams.prepare = nullptr;  // a stream that does not tell its length
    open("b.flv");
    EXPECT_TRUE(streams.opened[0]->closed) << "one stream at a time";
    // With no duration, the answer to qbfzsj is NaN:NaN, while the combined qbfsjwb answer falls
    // back to zeros.
    EXPECT_EQ(call("qbfzsj"), str("NaN:NaN"));
    EXPECT_EQ(call("qbfsjwb"), str("00:00/00:00"));
}

TEST_F(MovieTest, StatusCodesSetThePlayState) {
    struct Case {
        const char* code;
        bool atTheEnd;
        const char* state;  // starting from paused, "2"
    };
    const Case cases[] = {
        {"NetStream.Buffer.Empty", false, "1"}, {"NetStream.Buffer.Full", false, "1"},
        {"NetStream.Buffer.Flush", false, "2"}, {"NetStream.Seek.Notify", false, "2"},
        {"NetStream.Play.Stop", true, "0"},     {"NetStream.Play.Stop", false, "2"},
        {"NetStream.Play.Start", false, "1"},   {"NetStream.Play.Start", true, "0"},
        {"NetStream.Pause.Notify", false, "2"},
    };
    streams.prepare = [](test::ScriptedStreamState& s) { s.duration = 90; };
    // Each pass opens a fresh stream, which closes the previous one, then a play toggles it to the
    // paused answer "2" before the status code arrives.
    for (const Case& c : cases) {
        open("a.flv");
        set("playkz", "play");
        ASSERT_EQ(call("qbfzt"), str("2"));
        // The duration is 90, so 90.4 counts as at the end and 30 does not; only Play.Stop and
        // Play.Start give a different answer there.
        streams.last().time = c.atTheEnd ? 90.4 : 30;
        streams.last().pending.push_back(c.code);
        EXPECT_EQ(call("qbfzt"), str(c.state)) << c.code << (c.atTheEnd ? " at the end" : "");
        EXPECT_EQ(call("flvbfzt"), str(c.code));
    }
}

TEST_F(MovieTest, PlayTogglesPauseAndResumeAndStartsAStoppedStreamAgain) {
    open("a.flv");
    set("playkz", "play");
    EXPECT_EQ(call("qbfzt"), str("2"));
    EXPECT_FALSE(streams.last().playing);
    set("playkz", "play");
    EXPECT_EQ(call("qbfzt"), str("1"));
    EXPECT_TRUE(streams.last().playing);

    set("playkz", "stop");
    EXPECT_EQ(call("qbfzt"), str("0"));
    EXPECT_TRUE(streams.last().closed);
    set("playkz", "play");
    EXPECT_EQ(streams.requested, (std::vector<std::string>{"a.flv", "a.flv"}));
    EXPECT_EQ(call("qbfzt"), str("1"));
    EXPECT_TRUE(streams.last().playing);

    set("flvurl", "missing.flv");
    streams.requested.clear();
    set("playkz", "play");
    EXPECT_EQ(call("qbfzt"), str("4")) << "play does nothing while the stream is not found";
    EXPECT_TRUE(streams.requested.empty());
}

TEST_F(MovieTest, AMissingStreamIsAskedForAgainThreeTimesThenStaysNotFound) {
    set("flvurl", "http://h/missing.flv");
    // Each re-request asks for the same name with ?start=0 added.
    const std::string again = "http://h/missing.flv?start=0";
    EXPECT_EQ(streams.requested, (std::vector<std::string>{"http://h/missing.flv", again, again, again}));
    EXPECT_EQ(call("qbfzt"), str("4"));
    EXPECT_EQ(call("flvbfzt"), str("NetStream.Play.StreamNotFound"));
    EXPECT_EQ(call("qurl"), str("http://h/missing.flv"));
    // Neither a further call nor a play spends more of the budget once it is used up.
    call("qbfzt");
    set("playkz", "play");
    EXPECT_EQ(streams.requested.size(), 4u) << "nothing more is asked for";

    // A stream that turns up on a later request plays, and a new budget starts.
    streams.requested.clear();
    // Only the ?start=0 name is found, so the first re-request succeeds, the count stops at one,
    // and qurl still gives the plain name.
    streams.found.insert("http://h/late.flv?start=0");
    set("flvurl", "http://h/late.flv");
    EXPECT_EQ(streams.requested, (std::vector<std::string>{"http://h/late.flv", "http://h/late.flv?start=0"}));
    EXPECT_EQ(call("qbfzt"), str("1"));
    EXPECT_EQ(call("qurl"), str("http://h/late.flv"));

    // With the budget lowered to 1, a missing stream gets one re-request after its first request.
    settings::set("flash.max_rerequests", "1");
    streams.requested.clear();
    set("flvurl", "http://h/missing.flv");
    EXPECT_EQ(streams.requested, (std::vector<std::string>{"http://h/missing.flv", again}));
}

TEST_F(MovieTest, ASeekMovesTheStreamOrAsksForItFromTheCurrentTime) {
    open("http://h/a.flv");
    set("playkj", "30");
    EXPECT_EQ(streams.last().seekedTo, 30);
    EXPECT_EQ(call("flvbfzt"), str("NetStream.Seek.Notify"));
    EXPECT_EQ(call("qbfzt"), str("1"));

    // With seeking refused, the control asks for the file again from the stream's current time,
    // 12.5, not from the seek target of 100.
    streams.last().seekWorks = false;
    streams.last().time = 12.5;
    streams.found.insert("http://h/a.flv?start=12.5");
    set("playkj", "100");
    EXPECT_EQ(streams.requested.back(), "http://h/a.flv?start=12.5");
    EXPECT_TRUE(streams.opened[0]->closed);
    // The old stream is closed and the new one carries the ?start name, while qurl still reports
    // the name that was set.
    EXPECT_EQ(streams.last().name, "http://h/a.flv?start=12.5");
    EXPECT_EQ(call("qurl"), str("http://h/a.flv")) << "the file name stays";
    EXPECT_EQ(call("qbfzt"), str("1"));
}

TEST_F(MovieTest, TheVolumeHoldsForEveryLaterStream) {
    set("playvolume", "40");
    open("a.flv");
    // 40 becomes 0.4 on the stream before it first plays.
    EXPECT_DOUBLE_EQ(streams.last().volumeWhenFirstPlayed, 0.4) << "set before a sound is made";
    set("playvolume", "75");
    // A later volume reaches the stream that is playing and every stream opened after it.
    EXPECT_DOUBLE_EQ(streams.last().volume, 0.75);
    open("b.flv");
    EXPECT_DOUBLE_EQ(streams.last().volumeWhenFirstPlayed, 0.75);
}

TEST_F(MovieTest, APlayOrAStopDuringAnOpenWinsOverIt) {
    streams.found = {"slow.flv", "fast.flv"};
    // whileOpening runs while slow.flv is being opened, so fast.flv is set and opened before the
    // slow open returns.
    streams.whileOpening = [this](const std::string& name) {
        if (name == "slow.flv") set("flvurl", "fast.flv");
    };
    set("flvurl", "slow.flv");
    ASSERT_EQ(streams.opened.size(), 2u);
    // fast.flv finishes opening first and plays; slow.flv comes back second and is closed instead
    // of replacing it.
    EXPECT_EQ(streams.opened[0]->name, "fast.flv");
    EXPECT_TRUE(streams.opened[0]->playing);
    EXPECT_TRUE(streams.opened[1]->closed) << "the slow one lands late and is dropped";
    EXPECT_EQ(call("qurl"), str("fast.flv"));
    EXPECT_EQ(call("qbfzt"), str("1"));

    // A stop raised during the open wins the same way: the slow stream is closed without ever
    // playing, and the answer is "0".
    streams.whileOpening = [this](const std::string& name) {
        if (name == "slow.flv") set("playkz", "stop");
    };
    set("flvurl", "slow.flv");
    EXPECT_TRUE(streams.last().closed);
    EXPECT_EQ(streams.last().plays, 0);
    EXPECT_EQ(call("qbfzt"), str("0"));
}

}  // namespace
