// The web port: clock, update page, song files behind the stream token with
// byte ranges, pictures and packages.
#include "common/byte_cipher.h"
#include "common/datetime.h"
#include "common/hooks.h"
#include "common/settings.h"
#include "devserver/store/catalogue.h"
#include "platform/http/curl_download_engine.h"
#include "tests/devserver/devserver_env.h"
#include "tests/devserver/holding_relay.h"
#include "tests/net/socket_io.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace vd::test {
namespace {

using WebRoutes = DevServerTest;

// The suffix of a song URL: "&" then the enciphered text of the hour as a byte list, so hour 7
// enciphers "7" and hour 23 enciphers "23".
std::string tokenFor(int hour, std::string_view key = {}) {
    return "&" + formatByteList(encipherBytes(std::to_string(hour), key));
}

// Reads a song's file from the store's folder, to compare with what the web port serves.
std::string songFile(devserver::Store& store, long long id) {
    return readAll(store.fileOf(devserver::catalogue::song(store, id)->file).string());
}

TEST_F(WebRoutes, ClockPagesGiveTheServerTime) {
    httplib::Client http("127.0.0.1", env().webPort);
    for (const char* path : {"/", "/time/"}) {
        auto r = http.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200);
        // The body is GBK text; a failed conversion becomes an empty string, so the ASSERT below
        // fails instead of reading garbage.
        std::optional<DateTime> at = parseDateTime(gbk::toUtf8(r->body).value_or(""));
        ASSERT_TRUE(at) << r->body;
        // Five seconds of slack for the request and the two clock readings.
        EXPECT_LE(std::abs(secondsBetween(*at, hooks::localNow())), 5);
    }
}

TEST_F(WebRoutes, UpdatePageNamesBothVersionsAndPackages) {
    const std::string packages = env().dir.file("packages");
    std::filesystem::create_directories(packages);
    // Only the player package is written; the launcher package stays missing for the 404 below.
    writeAll(packages + "/岚川VEdodor.zip", "PLAYER-ZIP");

    httplib::Client http("127.0.0.1", env().webPort);
    auto r = http.Get("/uptxt.html");
    ASSERT_TRUE(r);
    const std::string page = gbk::toUtf8(r->body).value();
    EXPECT_EQ(textBetween(page, "最新版本【", "】"), "2.0.0.7");
    EXPECT_EQ(textBetween(page, "updata版本【", "】"), "2.0.0.3");
    EXPECT_EQ(textBetween(page, "更新说明【", "】"), "测试说明");
    // Both download addresses point into the web port's /packages/ route.
    const std::string player = textBetween(page, "下载地址2【", "】");
    const std::string launcher = textBetween(page, "updata地址【", "】");
    EXPECT_EQ(player, env().webBase() + "/packages/岚川VEdodor.zip");
    EXPECT_EQ(launcher, env().webBase() + "/packages/岚川VEdodor2.zip");

    // The link with the web base cut off gives the path to request.
    auto zip = http.Get(player.substr(env().webBase().size()));
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->status, 200);
    EXPECT_EQ(zip->body, "PLAYER-ZIP");
    auto missing = http.Get(launcher.substr(env().webBase().size()));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // Asking under /packages/ for the store's database file name gives 404.
    auto other = http.Get("/packages/devserver.sqlite");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

TEST_F(WebRoutes, SongFilesNeedACurrentToken) {
    httplib::Client http("127.0.0.1", env().webPort);
    // Cases are built from the local hour: for hour 0, (0 + 23) % 24 is 23, the previous hour, and
    // (0 + 22) % 24 is 22, two hours back.
    const int hour = hooks::localNow().hour;
    struct Case {
        std::string suffix;
        int status;
    };
    // Besides time and key, the refusals cover a list too short to hold a token, text that is no
    // byte list, nine zero bytes whose check does not hold, and a 300-digit suffix.
    const Case cases[] = {
        {tokenFor(hour), 200},
        {tokenFor((hour + 23) % 24), 200},  // made just before the hour turned
        {"", 403},                          // no token
        {tokenFor((hour + 22) % 24), 403},  // stale
        {tokenFor(hour, "another key of 24 bytes!"), 403},
        {"&1,2,3", 403},
        {"&abc", 403},
        {"&" + formatByteList(std::string(9, '\0')), 403},
        {"&" + std::string(300, '9'), 403},
    };
    // Song 8 is an MP3.
    ASSERT_EQ(devserver::catalogue::song(store(), 8)->extension, ".mp3");
    const std::string bytes = songFile(store(), 8);
    for (const Case& k : cases) {
        auto r = http.Get("/songs/8.mp3" + k.suffix);
        ASSERT_TRUE(r) << k.suffix;
        EXPECT_EQ(r->status, k.status) << k.suffix;
        // Accepted requests must get the whole file with the MP3 content type.
        if (k.status == 200) {
            EXPECT_TRUE(r->body == bytes);
            EXPECT_EQ(r->get_header_value("Content-Type"), "audio/mpeg");
        }
    }
    // Unknown songs and extensions that are not the song's.
    for (const char* path : {"/songs/9999.mp3", "/songs/8.wav", "/songs/0.mp3", "/songs/x.mp3", "/songs/8"}) {
        // Even with a valid token these give 404: an unknown id, id 0, a non-number, no extension,
        // or an extension not the song's.
        auto r = http.Get(path + tokenFor(hour));
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }
}

TEST_F(WebRoutes, SongFilesServeByteRanges) {
    httplib::Client http("127.0.0.1", env().webPort);
    const std::string bytes = songFile(store(), 31);  // the FLV
    const std::string url = "/songs/31.flv" + tokenFor(hooks::localNow().hour);
    // The range is inclusive: 100 to 1123 is 1024 bytes, and Content-Range names the full size
    // after the slash.
    auto r = http.Get(url, {{"Range", "bytes=100-1123"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 206);
    EXPECT_TRUE(r->body == bytes.substr(100, 1024));
    EXPECT_EQ(r->get_header_value("Content-Range"), "bytes 100-1123/" + std::to_string(bytes.size()));

    // An open range from size - 10 returns the last 10 bytes.
    r = http.Get(url, {{"Range", "bytes=" + std::to_string(bytes.size() - 10) + "-"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 206);
    EXPECT_TRUE(r->body == bytes.substr(bytes.size() - 10));

    // The FLV movie asks again with "?start=": the query does not disturb the token.
    r = http.Get(url + "?start=0");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body.size(), bytes.size());
}

TEST_F(WebRoutes, SongFilesCarryStrongValidatorsAndRefuseRangesPastTheEnd) {
    httplib::Client http("127.0.0.1", env().webPort);
    const std::string bytes = songFile(store(), 31);
    const std::string size = std::to_string(bytes.size());
    const std::string url = "/songs/31.flv" + tokenFor(hooks::localNow().hour);
    auto whole = http.Get(url);
    ASSERT_TRUE(whole);
    const std::string etag = whole->get_header_value("ETag");
    const std::string lastModified = whole->get_header_value("Last-Modified");
    // The ETag must be quoted with no W/ in front, and Last-Modified an HTTP date ending in GMT.
    EXPECT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << "strong: " << etag;
    EXPECT_TRUE(lastModified.ends_with(" GMT")) << lastModified;
    auto again = http.Get(url);
    ASSERT_TRUE(again);
    // A second request gets the same ETag, so it can be sent as If-Range below.
    EXPECT_EQ(again->get_header_value("ETag"), etag);

    struct Case {
        std::string range;
        std::string ifRange;
        int status;
        std::string body;
        std::string contentRange;
    };
    const std::size_t n = bytes.size();
    for (const Case& k : std::vector<Case>{
             {"bytes=" + size + "-", "", 416, "", "bytes */" + size},
             {"bytes=" + std::to_string(n + 1000000000) + "-", "", 416, "", "bytes */" + size},
             {"bytes=99999999999999999999999-", "", 416, "", ""},  // refused by the library itself
             {"bytes=-0", "", 416, "", "bytes */" + size},
             {"bytes=100-" + std::to_string(n + 5000), "", 206, bytes.substr(100),
              "bytes 100-" + std::to_string(n - 1) + "/" + size},
             {"bytes=-" + std::to_string(n + 7), "", 206, bytes, "bytes 0-" + std::to_string(n - 1) + "/" + size},
             {"bytes=10-19", etag, 206, bytes.substr(10, 10), "bytes 10-19/" + size},
             {"bytes=10-19", lastModified, 206, bytes.substr(10, 10), "bytes 10-19/" + size},
             {"bytes=10-19", "\"changed\"", 200, bytes, ""},
             {"bytes=0-1,5-6", "", 200, bytes, ""}}) {
        httplib::Headers headers{{"Range", k.range}};
        if (!k.ifRange.empty()) headers.emplace("If-Range", k.ifRange);
        auto r = http.Get(url, headers);
        ASSERT_TRUE(r) << k.range;
        EXPECT_EQ(r->status, k.status) << k.range << " " << k.ifRange;
        EXPECT_TRUE(r->body == k.body) << k.range << " " << k.ifRange << ": " << r->body.size() << " bytes";
        EXPECT_EQ(r->get_header_value("Content-Range"), k.contentRange) << k.range;
        // Content-Length must match the body in every case, 0 for the 416 answers.
        EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(k.body.size())) << k.range;
    }
}

TEST_F(WebRoutes, AResumedDownloadGoesOnFromWhereItStopped) {
    const std::string bytes = songFile(store(), 31);
    ASSERT_GT(bytes.size(), 60000u);
    // The relay passes the first 30000 bytes of the server's answer, head included, then holds the
    // rest back.
    HoldingRelay relay(env().webPort, 30000);
    const std::string file = env().dir.file("resumed.flv.tmp");
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<int> codes;
    http::DownloadParams params;
    params.url =
        "http://127.0.0.1:" + std::to_string(relay.port()) + "/songs/31.flv" + tokenFor(hooks::localNow().hour);
    params.target = file;
    params.eventCallback = [&](int code, std::int64_t, std::int64_t, std::int64_t, int) {
        {
            std::lock_guard hold(lock);
            codes.push_back(code);
        }
        arrived.notify_all();
        return 0;
    };
    http::CurlDownloadEngine engine;
    engine.startEngine(20480, 0, 0);
    http::Downloader d = engine.newDownloader();
    ASSERT_TRUE(engine.startDownload(d, params));
    ASSERT_TRUE(relay.waitForHold());
    const std::string head = relay.answers().at(0);
    const std::size_t headLength = head.find("\r\n\r\n") + 4;
    // The body bytes that got through are 30000 minus the head; a head of 250 bytes would leave
    // 29750.
    const auto partial = static_cast<std::int64_t>(30000 - headLength);
    // Stopping only once exactly these bytes are counted fixes where the resumed request must
    // start.
    ASSERT_TRUE(waitUntil([&] { return engine.bytesDone(d) == partial; }));

    std::string state;
    // KeepForResume keeps the partial file and fills state with what resumeDownload needs to go
    // on.
    ASSERT_TRUE(engine.stopDownload(d, state, http::StopMode::KeepForResume));
    // Released before the resume so the relay carries the second request through.
    relay.release();
    ASSERT_TRUE(engine.resumeDownload(d, params, state));
    {
        std::unique_lock hold(lock);
        // The callback may run on another thread, so codes is read under the same lock; the wait
        // ends on kFinished or after 20 seconds.
        ASSERT_TRUE(arrived.wait_for(hold, std::chrono::seconds(20), [&] {
            return std::find(codes.begin(), codes.end(), http::download_event::kFinished) != codes.end();
        }));
    }
    engine.destroyDownloader(d);
    EXPECT_TRUE(readAll(file) == bytes);
    const std::vector<std::string> requests = relay.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The second request asks from the first byte not yet written, and the server answers it with
    // 206.
    EXPECT_NE(requests[1].find("Range: bytes=" + std::to_string(partial) + "-"), std::string::npos) << requests[1];
    EXPECT_EQ(relay.answers().at(1).rfind("HTTP/1.1 206", 0), 0u) << relay.answers().at(1).substr(0, 200);
}

TEST_F(WebRoutes, PicturesStayInsideTheirFolder) {
    httplib::Client http("127.0.0.1", env().webPort);
    auto r = http.Get("/pictures/album-2-cover.jpg");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_TRUE(r->body == readAll((store().picturesDir() / "album-2-cover.jpg").string()));
    // FF D8 opens a JPEG file, and bytes 1 to 3 of a PNG file spell PNG.
    EXPECT_EQ(r->body.substr(0, 2), "\xFF\xD8");
    r = http.Get("/pictures/avatar-10001.png");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body.substr(1, 3), "PNG");

    // Encoded and plain ".." steps, a missing file and a name starting with a dot all give 404.
    for (const char* path : {"/pictures/..%2Fdevserver.sqlite", "/pictures/%2E%2E%2Fdevserver.sqlite.png",
                             "/pictures/../devserver.sqlite", "/pictures/nothing.png", "/pictures/.hidden.png"}) {
        auto bad = http.Get(path);
        ASSERT_TRUE(bad) << path;
        EXPECT_EQ(bad->status, 404) << path;
    }
}

// A small share per address and short times, so that a few sockets show it.
class WebPortLimits : public DevServerTest {
protected:
    // Set before the suite's server starts so it reads them, and reset only after it stops so
    // later suites get the defaults.
    static void SetUpTestSuite() {
        settings::set("devserver.max_connections_per_peer", "4");
        settings::set("devserver.web_idle_seconds", "1");
        settings::set("devserver.web_head_seconds", "2");
        DevServerTest::SetUpTestSuite();
    }
    static void TearDownTestSuite() {
        DevServerTest::TearDownTestSuite();
        settings::resetToDefaults();
    }
};

TEST_F(WebPortLimits, IdleSocketsOfOneAddressLeaveTheClockAnswering) {
    // Another machine opens many sockets and sends nothing on them.
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(connectFrom("127.0.0.2", env().webPort));
        ASSERT_GE(idle.back(), 0);
    }
    httplib::Client http("127.0.0.1", env().webPort);
    // Only as a bound on a failure: served at once, or held behind the idle sockets.
    http.set_read_timeout(15);
    auto r = http.Get("/time/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Each is closed: those beyond the address's share at once, the rest once idle too long.
    int closed = 0;
    for (int fd : idle) {
        // Up to 15 s per socket for the server to close it: 36 beyond the share at once, the other
        // 4 after one idle second.
        if (seesEndOf(fd, 15000)) ++closed;
        ::close(fd);
    }
    EXPECT_EQ(closed, 40);
}

// One answer on a kept connection: its status line, or empty when none came whole.
std::string statusOfNextAnswer(int fd) {
    std::string got;
    std::size_t headEnd = std::string::npos;
    while ((headEnd = got.find("\r\n\r\n")) == std::string::npos) {
        // One byte at a time, so nothing past the end of the head is read before the body length
        // is known.
        std::string more = readUpTo(fd, 1, 5000);
        if (more.empty()) return {};
        got += more;
    }
    const std::size_t at = got.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and stoul stops at the "\r" after the digits.
    // Without that header the body is taken as empty.
    const std::size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
    // A body cut short counts as no answer at all.
    if (readUpTo(fd, length, 5000).size() != length) return {};
    return got.substr(0, got.find("\r\n"));
}

TEST_F(WebPortLimits, EachRequestMustSendItsHeadWithinItsDeadline) {
    // A head that comes a byte at a time, each byte well within the idle time, is cut off.
    int slow = connectFrom("127.0.0.3", env().webPort);
    ASSERT_GE(slow, 0);
    const std::string head = "GET /time/ HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    const auto began = std::chrono::steady_clock::now();
    bool cutOff = false;
    // After each byte the loop waits up to 250 ms for the end, so the 1 s idle time never runs
    // out, and 40 bytes bound the test at about 10 s.
    for (std::size_t i = 0; i < 40 && !cutOff; ++i) {
        const char byte = i < head.size() ? head[i] : 'a';
        cutOff = !writeAll(slow, std::string_view(&byte, 1)) || seesEndOf(slow, 250);
    }
    const auto after = std::chrono::steady_clock::now() - began;
    ::close(slow);
    EXPECT_TRUE(cutOff) << "still open after 10 s";
    // The head deadline is 2 s; 1.5 s leaves slack for timing.
    EXPECT_GE(after, std::chrono::milliseconds(1500)) << "cut off before its deadline";

    // On a kept connection each request has a deadline of its own: three heads,
    // each in two parts, over more time than one deadline.
    int kept = connectFrom("127.0.0.4", env().webPort);
    ASSERT_GE(kept, 0);
    // Each round takes at least 900 ms, so three take 2.7 s, more than one 2 s head deadline, yet
    // each request must still be answered.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(writeAll(kept, "GET /time/ HTTP/1.1\r\nHost: x\r\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_TRUE(writeAll(kept, "\r\n"));
        // Each answer is read whole before the next head, so the status lines cannot mix.
        EXPECT_EQ(statusOfNextAnswer(kept), "HTTP/1.1 200 OK") << "request " << i + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ::close(kept);
}

}  // namespace
}  // namespace vd::test
