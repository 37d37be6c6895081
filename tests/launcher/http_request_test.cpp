/*
 * Tests the launcher's HTTP request routine. Most cases pass a factory that builds a
 * RecordingObject, so each call the routine makes on the request object can be compared as a
 * recorded list. Canned response headers then check what the routine writes back into the params:
 * cookies, newCookies, location and allHeaders. mergeCookies is tested on its own with pairs of
 * cookie strings. A last test uses real sockets against canned and silent servers, checking the
 * request head on the wire and that errors, dead ports, timeouts and non-HTTP schemes give an
 * empty body.
 */
#include "launcher/http_request.h"

#include "tests/support/canned_http_server.h"
#include "tests/support/http_test_server.h"

#include <gtest/gtest.h>

namespace {

using namespace vd;
using launcher::HttpRequestParams;

// Records what the routine asks of the object and answers with canned headers.
class RecordingObject final : public http::RequestObject {
public:
    // Timeouts and headers each keep their own list. Every other call goes into `other` as text in
    // call order, so the tests also check the relative order of proxy, credentials, open, option
    // and send.
    struct Calls {
        std::vector<std::vector<int>> timeouts;
        std::vector<std::pair<std::string, std::string>> headers;
        std::vector<std::string> other;
    };
    // Holds a reference to the caller's Calls, so those Calls must outlive the object; the factory
    // hands the object over in a unique_ptr.
    RecordingObject(Calls& calls, std::string answerHeaders) : calls_(calls), answer_(std::move(answerHeaders)) {}
    void setTimeouts(int a, int b, int c, int d) override { calls_.timeouts.push_back({a, b, c, d}); }
    void setProxy(int s, const std::string& p) override {
        calls_.other.push_back("proxy " + std::to_string(s) + " " + p);
    }
    void setCredentials(const std::string& u, const std::string& p, int f) override {
        calls_.other.push_back("credentials " + u + " " + p + " " + std::to_string(f));
    }
    void open(const std::string& verb, const std::string& url) override { calls_.other.push_back(verb + " " + url); }
    void setOption(int o, int v) override {
        calls_.other.push_back("option " + std::to_string(o) + "=" + std::to_string(v));
    }
    void setRequestHeader(const std::string& n, const std::string& v) override { calls_.headers.emplace_back(n, v); }
    void send(const std::string& body) override { calls_.other.push_back("send " + body); }
    // A fixed body, so request() can check that the routine returns the response body as its
    // result.
    std::string responseBody() override { return "body"; }
    // Gives back the headers the test chose; the tests below read the routine's parse of them from
    // the params.
    std::string allResponseHeaders() override { return answer_; }

private:
    Calls& calls_;
    std::string answer_;
};

// Makes one request to a fixed URL with a fresh RecordingObject and returns what was asked of it.
// params is passed by reference so callers can inspect what the routine wrote back. The default
// answer has neither Set-Cookie nor Location.
RecordingObject::Calls request(HttpRequestParams& params, std::string answerHeaders = "Server: x\r\n") {
    RecordingObject::Calls calls;
    EXPECT_EQ(launcher::httpRequest("http://h/p", params,
                                    [&] { return std::make_unique<RecordingObject>(calls, answerHeaders); }),
              "body");
    return calls;
}

TEST(HttpRequest, TimeOutsProxyAndRedirects) {
    struct Case {
        int timeout;
        std::vector<std::vector<int>> set;
    };
    // The timeout is in seconds and is set in milliseconds on all four slots, so 30 gives 30000.
    // Zero and -5 fall back to 15000, and -1 makes no setTimeouts call at all.
    const Case cases[] = {
        {0, {{15000, 15000, 15000, 15000}}},
        {-5, {{15000, 15000, 15000, 15000}}},
        {30, {{30000, 30000, 30000, 30000}}},
        {-1, {}},  // the object's own stay
    };
    for (const Case& c : cases) {
        HttpRequestParams params;
        params.timeout = c.timeout;
        // Streaming the timeout names the failing case in the assertion message.
        EXPECT_EQ(request(params).timeouts, c.set) << c.timeout;
    }

    HttpRequestParams params;
    params.method = 1;
    params.bodyText = "text";
    params.proxy = "127.0.0.1:3128";
    params.proxyUser = "u";
    params.proxyPassword = "pw";
    params.noRedirect = 1;
    // Proxy, then credentials, come before open. Method 1 opens as POST, and with noRedirect set
    // an option call comes before send; the default request below makes no option call.
    EXPECT_EQ(request(params).other, (std::vector<std::string>{"proxy 2 127.0.0.1:3128", "credentials u pw 1",
                                                               "POST http://h/p", "option 6=0", "send text"}));
    // Defaults again. With no proxy, neither proxy nor credentials is set, although proxyUser is
    // given. bodyBytes wins over bodyText and is sent byte for byte. It is built with an explicit
    // length so the embedded NUL stays in the string.
    params = {};
    params.bodyText = "text";
    params.bodyBytes = std::string("\0\1", 2);
    params.proxyUser = "ignored without a proxy";
    EXPECT_EQ(request(params).other, (std::vector<std::string>{"GET http://h/p", "send " + std::string("\0\1", 2)}));

    HttpRequestParams untouched;
    untouched.cookies = "a=1";
    // The factory yields null here, and the call is expected to return an empty string.
    EXPECT_EQ(launcher::httpRequest("http://h/p", untouched, [] { return nullptr; }), "");
    EXPECT_EQ(untouched.cookies, "a=1") << "no object: no output is written";
    EXPECT_EQ(untouched.headers, "");
}

TEST(HttpRequest, HeaderLines) {
    using Headers = std::vector<std::pair<std::string, std::string>>;
    HttpRequestParams params;
    Headers sent = request(params).headers;
    // With empty headers the routine fills params.headers from defaultHeaderBlock for the URL and
    // sends its five lines. Only the first (Referer, set to the URL) and the last (Content-Type)
    // are pinned here.
    EXPECT_EQ(params.headers, launcher::defaultHeaderBlock("http://h/p")) << "the default block is written back";
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], (std::pair<std::string, std::string>{"Referer", "http://h/p"}));
    EXPECT_EQ(sent[4], (std::pair<std::string, std::string>{"Content-Type", "application/x-www-form-urlencoded"}));

    struct Case {
        std::string headers;
        std::string cookies;
        Headers sent;
    };
    // Name and value split at the first colon and are both trimmed, so "X-One:  a:b " gives X-One
    // and "a:b", and " B :2" gives B and 2. Non-empty cookies go first as a Cookie header. The
    // blank line and the line without a colon together yield one empty pair.
    const Case cases[] = {
        {"X-One:  a:b ", "", {{"X-One", "a:b"}}},  // one line without CRLF
        {"A: 1\r\n\r\nno colon\r\n B :2", "c=1", {{"Cookie", "c=1"}, {"A", "1"}, {"", ""}, {"B", "2"}}},
    };
    for (const Case& c : cases) {
        params = {};
        params.headers = c.headers;
        params.cookies = c.cookies;
        // Each case starts from default params so nothing carries over from the case before.
        EXPECT_EQ(request(params).headers, c.sent) << c.headers;
    }
}

TEST(HttpRequest, CookiesAndLocationFromTheAnswer) {
    HttpRequestParams params;
    params.cookies = "a=0; c=3";
    // The second cookie has no ";" after it, so its part is empty.
    request(params, "Set-Cookie: a=1; path=/\r\nset-cookie: x=9;\r\nSet-Cookie: b=2\r\nLocation: /next \r\n");
    // The newCookies value "a=1;" is merged into the old "a=0; c=3": a is replaced and c is kept,
    // giving "a=1; c=3".
    EXPECT_EQ(params.newCookies, "a=1;");
    EXPECT_EQ(params.cookies, "a=1; c=3");
    // The trailing space after the Location value is trimmed.
    EXPECT_EQ(params.location, "/next");

    // Fresh params and an answer without Set-Cookie or Location.
    params = {};
    const std::string headers = "Server: x\r\nContent-Length: 4\r\n";
    request(params, headers);
    EXPECT_EQ(params.location, headers) << "no Location: every header";
    EXPECT_EQ(params.allHeaders, headers);
    // With no Set-Cookie in the answer, newCookies stays empty.
    EXPECT_EQ(params.newCookies, "");
}

TEST(HttpRequest, MergingCookies) {
    struct Case {
        std::string old, fresh, merged, oldAfter, freshAfter;
    };
    // Fresh pairs come first and old pairs with the same name are dropped, so "a=1; c=3" plus
    // "a=2" gives "a=2; c=3". A value of "deleted" removes the name, so "a=1; c=3" plus
    // "c=deleted" gives "a=1". Spaces around names and values go. The last two columns show the
    // arguments rewritten without spaces in some cases ("a=1; c=3" becomes "a=1;c=3") and left
    // alone in others ("a=1;;").
    const Case cases[] = {
        {"a=1; c=3", "a=2", "a=2; c=3", "a=1;c=3", "a=2"}, {"a=1; c=3", "c=deleted", "a=1", "a=1;c=3", "c=deleted"},
        {"", "x = 1 ;y=2", "x=1; y=2", "", "x=1;y=2"},     {"flag; a=1", "", "flag; a=1", "flag;a=1", ""},
        {"a=1;;", "b=2;", "b=2; a=1", "a=1;;", "b=2;"},    {"", "", "", "", ""},
    };
    for (Case c : cases) {
        // The copies are needed because mergeCookies takes both strings by non-const reference and
        // may rewrite them.
        std::string old = c.old, fresh = c.fresh;
        EXPECT_EQ(launcher::mergeCookies(old, fresh), c.merged) << c.old << " + " << c.fresh;
        EXPECT_EQ(old, c.oldAfter);
        EXPECT_EQ(fresh, c.freshAfter);
    }
}

// Against real servers: what goes on the wire and what comes back.
TEST(HttpRequest, OnTheWire) {
    // The canned response's Content-Length says the body is five bytes; the server records each
    // request head for the checks below.
    test::CannedHttpServer server(
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nSet-Cookie: s=1; path=/\r\nConnection: close\r\n\r\nhello");
    HttpRequestParams params;
    params.cookies = "old=1";
    EXPECT_EQ(launcher::httpRequest(server.url("/uptxt.html"), params), "hello");
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string head = server.requests()[0];
    EXPECT_TRUE(head.starts_with("GET /uptxt.html HTTP/1.1\r\n")) << head;
    // Each expected line must be found after the previous one, so the loop checks order as well as
    // presence.
    std::size_t at = 0;
    const std::vector<std::string> lines{"Cookie: old=1",
                                         "Referer: " + server.url("/uptxt.html"),
                                         "Accept: */*",
                                         "Accept-Language: zh-cn",
                                         "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0;",
                                         "Content-Type: application/x-www-form-urlencoded"};
    for (const std::string& line : lines) {
        std::size_t found = head.find("\r\n" + line, at);
        EXPECT_NE(found, std::string::npos) << line << " in order in\n" << head;
        // On a miss `at` stays where it was, so the later lines are still searched and reported.
        at = found == std::string::npos ? at : found;
    }
    // The new s=1 comes first and old=1 after it, the order mergeCookies gives.
    EXPECT_EQ(params.cookies, "s=1; old=1");

    test::CannedHttpServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
    params = {};
    // A 404 with a body still yields an empty result.
    EXPECT_EQ(launcher::httpRequest(missing.url("/x"), params), "") << "an error status gives nothing";
    params = {};
    // Two seconds bounds the attempt on a port the tests use for unreachable URLs.
    params.timeout = 2;
    EXPECT_EQ(
        launcher::httpRequest("http://127.0.0.1:" + std::to_string(test::HttpTestServer::deadPort()) + "/x", params),
        "");
    test::HttpTestServer silent("", test::HttpTestServer::Mode::Silent);
    params = {};
    // A one-second timeout keeps the wait short; the call must come back empty once it runs out.
    params.timeout = 1;
    EXPECT_EQ(launcher::httpRequest(silent.url("/x"), params), "") << "a server that never answers";
    params = {};
    EXPECT_EQ(launcher::httpRequest("file:///etc/passwd", params), "") << "http and https only";
}

}  // namespace
