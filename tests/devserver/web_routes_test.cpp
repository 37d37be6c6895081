// The web port: clock, update page, song files behind the stream token with
// byte ranges, pictures and packages.
#include "common/byte_cipher.h"
#include "common/datetime.h"
#include "common/hooks.h"
#include "common/settings.h"
#include "devserver/store/catalogue.h"
#include "tests/devserver/devserver_env.h"

#include <httplib.h>

#include <filesystem>

namespace vd::test {
namespace {

using WebRoutes = DevServerTest;

std::string tokenFor(int hour, std::string_view key = {}) {
    return "&" + formatByteList(encipherBytes(std::to_string(hour), key));
}

std::string songFile(devserver::Store& store, long long id) {
    return readAll(store.fileOf(devserver::catalogue::song(store, id)->file).string());
}

TEST_F(WebRoutes, ClockPagesGiveTheServerTime) {
    httplib::Client http("127.0.0.1", env().webPort);
    for (const char* path : {"/", "/time/"}) {
        auto r = http.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200);
        std::optional<DateTime> at = parseDateTime(gbk::toUtf8(r->body).value_or(""));
        ASSERT_TRUE(at) << r->body;
        EXPECT_LE(std::abs(secondsBetween(*at, hooks::localNow())), 5);
    }
}

TEST_F(WebRoutes, UpdatePageNamesBothVersionsAndPackages) {
    const std::string packages = env().dir.file("packages");
    std::filesystem::create_directories(packages);
    writeAll(packages + "/岚川VEdodor.zip", "PLAYER-ZIP");

    httplib::Client http("127.0.0.1", env().webPort);
    auto r = http.Get("/uptxt.html");
    ASSERT_TRUE(r);
    const std::string page = gbk::toUtf8(r->body).value();
    EXPECT_EQ(textBetween(page, "最新版本【", "】"), "2.0.0.7");
    EXPECT_EQ(textBetween(page, "updata版本【", "】"), "2.0.0.3");
    EXPECT_EQ(textBetween(page, "更新说明【", "】"), "测试说明");
    const std::string player = textBetween(page, "下载地址2【", "】");
    const std::string launcher = textBetween(page, "updata地址【", "】");
    EXPECT_EQ(player, env().webBase() + "/packages/岚川VEdodor.zip");
    EXPECT_EQ(launcher, env().webBase() + "/packages/岚川VEdodor2.zip");

    auto zip = http.Get(player.substr(env().webBase().size()));
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->status, 200);
    EXPECT_EQ(zip->body, "PLAYER-ZIP");
    auto missing = http.Get(launcher.substr(env().webBase().size()));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto other = http.Get("/packages/devserver.sqlite");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

TEST_F(WebRoutes, SongFilesNeedACurrentToken) {
    httplib::Client http("127.0.0.1", env().webPort);
    const int hour = hooks::localNow().hour;
    struct Case {
        std::string suffix;
        int status;
    };
    const Case cases[] = {
        {tokenFor(hour), 200},
        {tokenFor((hour + 23) % 24), 200},  // made just before the hour turned
        {"", 403},                          // the alternative URL: no token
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
        if (k.status == 200) {
            EXPECT_TRUE(r->body == bytes);
            EXPECT_EQ(r->get_header_value("Content-Type"), "audio/mpeg");
        }
    }
    // Unknown songs and extensions that are not the song's.
    for (const char* path : {"/songs/9999.mp3", "/songs/8.wav", "/songs/0.mp3", "/songs/x.mp3", "/songs/8"}) {
        auto r = http.Get(path + tokenFor(hour));
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }
}

TEST_F(WebRoutes, SongFilesServeByteRanges) {
    httplib::Client http("127.0.0.1", env().webPort);
    const std::string bytes = songFile(store(), 31);  // the FLV
    const std::string url = "/songs/31.flv" + tokenFor(hooks::localNow().hour);
    auto r = http.Get(url, {{"Range", "bytes=100-1123"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 206);
    EXPECT_TRUE(r->body == bytes.substr(100, 1024));
    EXPECT_EQ(r->get_header_value("Content-Range"), "bytes 100-1123/" + std::to_string(bytes.size()));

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

TEST_F(WebRoutes, PicturesStayInsideTheirFolder) {
    httplib::Client http("127.0.0.1", env().webPort);
    auto r = http.Get("/pictures/album-2-cover.jpg");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_TRUE(r->body == readAll((store().picturesDir() / "album-2-cover.jpg").string()));
    EXPECT_EQ(r->body.substr(0, 2), "\xFF\xD8");
    r = http.Get("/pictures/avatar-10001.png");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body.substr(1, 3), "PNG");

    for (const char* path : {"/pictures/..%2Fdevserver.sqlite", "/pictures/%2E%2E%2Fdevserver.sqlite.png",
                             "/pictures/../devserver.sqlite", "/pictures/nothing.png", "/pictures/.hidden.png"}) {
        auto bad = http.Get(path);
        ASSERT_TRUE(bad) << path;
        EXPECT_EQ(bad->status, 404) << path;
    }
}

}  // namespace
}  // namespace vd::test
