// An HTTP request object in the manner of the platform's request object that
// the launcher's HTTP routine was written against: open a request, set its
// headers, send it, then read the answer's body and headers. On libcurl;
// http and https only (redirects too), certificates checked; an answer longer
// than "http.page_max_bytes" or slower in all than "http.request_max_ms" is
// no answer.
#pragma once

#include <memory>
#include <string>

namespace vd::http {

class RequestObject {
public:
    // The time-outs an object has until setTimeouts changes them (ms; 0 waits without end).
    static constexpr int kDefaultResolveMs = 0;
    static constexpr int kDefaultConnectMs = 60000;
    static constexpr int kDefaultSendMs = 30000;
    static constexpr int kDefaultReceiveMs = 30000;

    // The numbered arguments below, by name.
    static constexpr int kNamedProxy = 2;         // setProxy: use the proxy given
    static constexpr int kServerCredentials = 0;  // setCredentials
    static constexpr int kProxyCredentials = 1;   // setCredentials
    static constexpr int kRedirectsOption = 6;    // setOption

    virtual ~RequestObject() = default;
    virtual void setTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) = 0;
    // kNamedProxy names a proxy; any other setting leaves none.
    virtual void setProxy(int setting, const std::string& proxy) = 0;
    // flags kProxyCredentials: the proxy's credentials; any other: the server's.
    virtual void setCredentials(const std::string& user, const std::string& password, int flags) = 0;
    // verb "GET" or "POST"; the request is sent synchronously.
    virtual void open(const std::string& verb, const std::string& url) = 0;
    // kRedirectsOption: automatic redirects (value 0 switches them off). Others are ignored.
    virtual void setOption(int option, int value) = 0;
    // Sets (or replaces) one request header; an empty name is ignored.
    virtual void setRequestHeader(const std::string& name, const std::string& value) = 0;
    // Sends the request with this body (none when empty) and waits for the answer.
    virtual void send(const std::string& body) = 0;
    // The answer's body; empty when the request failed or the answer was an error (4xx, 5xx).
    virtual std::string responseBody() = 0;
    // The final answer's header lines without its status line, each ending in CRLF.
    virtual std::string allResponseHeaders() = 0;
};

// A new object; null when none can be made.
std::unique_ptr<RequestObject> createRequestObject();

}  // namespace vd::http
