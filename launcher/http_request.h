// The launcher's general HTTP routine over the request object: GET or POST with
// a body, cookies in and out, headers (a default block when none are given), a
// proxy, time-outs; it answers with the body and never reports an error.
#pragma once

#include "platform/http/request_object.h"

#include <functional>
#include <memory>
#include <string>

namespace vd::launcher {

// The parameters after the URL, in their order, each holding its value for
// "not given". Outputs are written back here.
struct HttpRequestParams {
    int method = 0;          // 1: POST; anything else: GET
    std::string bodyText;    // the body when bodyBytes is empty
    std::string cookies;     // in/out: sent as "Cookie"; on return the merged cookies
    std::string newCookies;  // out: the cookies the answer set
    std::string headers;     // in/out: CRLF-separated "name: value" lines; empty: the default block
    std::string location;    // out: the answer's "Location:" value, else all its headers
    int noRedirect = 0;      // non-zero: redirects are not followed
    std::string bodyBytes;   // when not empty, the body instead of bodyText
    std::string proxy;       // empty: no proxy setting
    std::string allHeaders;  // out: every header of the answer
    int timeout = 0;         // seconds; less than 1: 15; -1: the object's own time-outs
    std::string proxyUser;
    std::string proxyPassword;
    int credentialFlags = http::RequestObject::kProxyCredentials;
};

using RequestObjectFactory = std::function<std::unique_ptr<http::RequestObject>()>;

// The answer's body; empty when nothing came back. Any thread.
std::string httpRequest(const std::string& url, HttpRequestParams& params);
std::string httpRequest(const std::string& url, HttpRequestParams& params, const RequestObjectFactory& makeObject);

// The header block sent when the caller gives none.
std::string defaultHeaderBlock(const std::string& url);

// The cookies the answer set merged over the ones sent: spaces removed from
// both (which keep that form), the new ones first, then each old one whose name
// the new ones lack; "=deleted" entries are dropped. Returns the merged text.
std::string mergeCookies(std::string& cookies, std::string& newCookies);

}  // namespace vd::launcher
