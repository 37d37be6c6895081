// Streams of the movie played by the audio engine, from FLV files made here.
#include "platform/flash/audio_net_stream.h"
#include "tests/platform/audio/audio_test_fixture.h"
#include "tests/support/flv_fixture.h"
#include "tests/support/http_test_server.h"

namespace {

using namespace vd;
using flash::NetStream;

// Before each test, writes a one-second FLV with a 440 Hz tone into the fixture's temporary
// directory; the ASSERT in SetUp stops the test if it cannot be made.
struct AudioNetStreamTest : test::AudioEngineTest {
    std::string flv;
    void SetUp() override {
        AudioEngineTest::SetUp();
        flv = dir.file("song.flv");
        ASSERT_TRUE(test::writeFlv(flv, 1.0, 440));
    }
    // Every status code raised until pred holds, or until the time-out.
    using Codes = std::vector<std::string>;
    // takeStatus hands over only the codes raised since the previous call. This helper therefore
    // collects the codes across calls and returns what it has even on time-out, so the caller's
    // EXPECT reports a missing code.
    static Codes statusUntil(NetStream& s, const std::function<bool(const Codes&)>& pred) {
        Codes codes;
        test::waitUntil([&] {
            for (std::string& code : s.takeStatus()) codes.push_back(std::move(code));
            return pred(codes);
        });
        return codes;
    }
    // True only when the last code so far is Play.Stop, so later codes would keep the wait going.
    static bool hasStop(const Codes& codes) { return !codes.empty() && codes.back() == flash::status::kPlayStop; }
};

TEST_F(AudioNetStreamTest, AnFlvWithPicturesPlaysItsSoundToTheEnd) {
    auto s = flash::openAudioStream(flv);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->duration(), 1.0, 0.05);
    // A local file reports its byte size as the total, and all of it as loaded from the start.
    EXPECT_EQ(s->bytesTotal(), static_cast<std::int64_t>(test::readAll(flv).size()));
    EXPECT_EQ(s->bytesLoaded(), s->bytesTotal());
    EXPECT_TRUE(s->takeStatus().empty()) << "nothing is reported before it plays";

    s->play();
    Codes codes = statusUntil(*s, hasStop);
    // Exactly these three codes, in this order: the buffer filling, the flush at the end, then the
    // stop.
    EXPECT_EQ(codes, (Codes{"NetStream.Buffer.Full", "NetStream.Buffer.Flush", "NetStream.Play.Stop"}));
    EXPECT_NEAR(s->time(), s->duration(), 0.01);
    EXPECT_TRUE(s->takeStatus().empty()) << "the end is reported once";

    // Seeking back after the end plays again from there.
    ASSERT_TRUE(s->seek(0.5));
    // A seek back after the end restarts the sequence with a new Buffer.Full.
    codes = statusUntil(*s, hasStop);
    EXPECT_EQ(codes.front(), "NetStream.Buffer.Full");
    EXPECT_NEAR(s->time(), s->duration(), 0.01);
}

TEST_F(AudioNetStreamTest, PauseHoldsTheTimeAndSeeksStayInsideTheStream) {
    auto s = flash::openAudioStream(flv);
    ASSERT_TRUE(s);
    s->play();
    ASSERT_TRUE(test::waitUntil([&] { return s->time() > 0.1; }));
    s->pause();
    double held = s->time();
    // The second pass began after the pause.
    const std::uint64_t passes = audio::mixerPasses.count();
    ASSERT_TRUE(test::waitUntil([&] { return audio::mixerPasses.count() >= passes + 2; }));
    // Exact equality, not near: no mixer pass after the pause may move the time.
    EXPECT_EQ(s->time(), held);
    EXPECT_TRUE(s->takeStatus().empty()) << "a paused stream reports nothing";

    EXPECT_TRUE(s->seek(0.75));
    EXPECT_NEAR(s->time(), 0.75, 0.001);
    // Seeks outside 0 to duration are refused and leave the time at 0.75.
    EXPECT_FALSE(s->seek(5)) << "past the end";
    EXPECT_FALSE(s->seek(-1));
    EXPECT_NEAR(s->time(), 0.75, 0.001);
}

TEST_F(AudioNetStreamTest, OnlyFilesAndHttpAddressesOpen) {
    test::HttpTestServer server(test::readAll(flv));
    auto overHttp = flash::openAudioStream(server.url("/song.flv"));
    ASSERT_TRUE(overHttp);
    EXPECT_NEAR(overHttp->duration(), 1.0, 0.05);
    // Over HTTP, bytesTotal is 0 even though the duration is known from the stream.
    EXPECT_EQ(overHttp->bytesTotal(), 0) << "how much has arrived is not known";

    std::string garbage = writeFile("garbage.flv", std::string(4000, 'x'));
    std::string deadServer = "http://127.0.0.1:" + std::to_string(test::HttpTestServer::deadPort()) + "/a.flv";
    // A missing file, a file that is not an FLV, a file URL, ftp, a refused connection and the
    // empty name must all fail to open.
    for (const std::string& name : {dir.file("missing.flv"), garbage, "file://" + flv,
                                    std::string("ftp://127.0.0.1/song.flv"), deadServer, std::string()})
        EXPECT_FALSE(flash::openAudioStream(name)) << name;
}

}  // namespace
