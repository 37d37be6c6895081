// The devserver program as the other suites start it (tests/support/devserver_fixture.h).
#include "common/byte_cipher.h"
#include "tests/devserver/frame_client.h"
#include "tests/support/devserver_fixture.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>

namespace vd::test {
namespace {

TEST(DevServerProgram, ComesUpOnFreePortsServesAndTakesNoticesFromItsInput) {
    DevServerProcess server({.playerVersion = "3.1.4.1"});
    ASSERT_TRUE(server.running()) << server.error();

    FrameClient client(server.tcpPort());
    ASSERT_TRUE(client.connected());
    const auto& demo = DevServerProcess::accounts().front();
    client.sendFields({"登录", std::string(demo.account), std::string(demo.password)});
    std::optional<Reply> r = client.nextWord("登录");
    ASSERT_TRUE(r) << server.log();
    EXPECT_EQ(r->parts().at(1), "成功");

    EXPECT_EQ(server.pushNotice("标题", "内容"), 1);
    r = client.nextWord("公告");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "公告|标题|内容");
    EXPECT_EQ(server.pushNotice("a|b", "c"), -1);

    httplib::Client http(server.host(), server.webPort());
    auto page = http.Get("/uptxt.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(textBetween(gbk::toUtf8Lossy(page->body), "最新版本【", "】"), "3.1.4.1");
    // The log names what happened, and no password.
    EXPECT_NE(server.log().find("login demo2014"), std::string::npos);
    EXPECT_EQ(server.log().find(std::string(demo.password)), std::string::npos);
}

// The way to try a player's fallback: song lines whose alternative URL the web
// port refuses, while the main URL with a client's token still opens.
TEST(DevServerProgram, CanRefuseEveryAlternativeUrl) {
    DevServerProcess server({.settings = {{"devserver.refuse_alternative", "1"}}});
    ASSERT_TRUE(server.running()) << server.error();
    FrameClient client(server.tcpPort());
    client.sendFields({"下一页", "1", "1"});
    std::optional<Reply> page = client.next();
    ASSERT_TRUE(page);
    std::vector<std::string> parts = splitText(page->fields.at(0), "|");
    ASSERT_EQ(parts.size(), 10u);
    EXPECT_EQ(parts[8], parts[7]);

    httplib::Client http(server.host(), server.webPort());
    const std::string path = parts[8].substr(server.webBase().size());
    auto refused = http.Get(path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    auto served = http.Get(path + makeStreamToken());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    auto pastTheEnd = http.Get(path + makeStreamToken(), {{"Range", "bytes=999999999-"}});
    ASSERT_TRUE(pastTheEnd);
    EXPECT_EQ(pastTheEnd->status, 416);

    // Each refusal is in the log with its path and address; a token is not.
    const std::string forbidden = "web request " + path + " from 127.0.0.1 refused (403)";
    const std::string unsatisfiable = "web request " + path + " from 127.0.0.1 refused (416)";
    const std::string log = server.logOnce(
        [&](const std::string& text) {
            return text.find(forbidden) != std::string::npos && text.find(unsatisfiable) != std::string::npos;
        },
        std::chrono::seconds(10));
    EXPECT_NE(log.find(forbidden), std::string::npos) << log;
    EXPECT_NE(log.find(unsatisfiable), std::string::npos) << log;
    EXPECT_EQ(log.find(path + "&"), std::string::npos) << log;
    EXPECT_EQ(log.find("refused (200)"), std::string::npos) << log;
}

}  // namespace
}  // namespace vd::test
