#include "common/settings.h"
#include "platform/http/http_get.h"
#include "platform/http/request_object.h"
#include "tests/platform/http/engine_fixture.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

// A page fetched with the request object: its body, empty when nothing came back.
std::string request(const std::string& url) {
    std::unique_ptr<http::RequestObject> object = http::createRequestObject();
    object->open("GET", url);
    object->send("");
    return object->responseBody();
}

// A page that never ends, or trickles in for ever, counts as no page at all;
// one within the bounds comes whole.
TEST(PageBounds, APageBeyondItsSizeOrTimeIsNoPage) {
    DownloadServer server;
    server.serve("/page", {.body = std::string(1000, 'p')});
    server.serve("/long", {.body = patternBytes(1001)});
    server.serve("/endless", {.body = patternBytes(8 << 20), .chunked = true});
    server.serve("/trickle", {.body = std::string(1000, 't'), .chunked = true, .bytesPerSecond = 100});
    settings::set("http.page_max_bytes", "1000");
    settings::set("http.request_max_ms", "300");
    settings::set("http.timeout_ms", "300");
    struct Case {
        const char* path;
        std::string body;
    };
    for (const Case& c :
         {Case{"/page", std::string(1000, 'p')}, Case{"/long", ""}, Case{"/endless", ""}, Case{"/trickle", ""}}) {
        EXPECT_EQ(request(server.url(c.path)), c.body) << "request object " << c.path;
        EXPECT_EQ(http::get(server.url(c.path)), c.body) << "get " << c.path;
    }
    settings::resetToDefaults();
}

}  // namespace
}  // namespace vd::test
