/*
 * Sends one HTTP request through a request object and reads the answer back into the parameters.
 * The steps run in a fixed order: time-outs and proxy, open, headers and cookies, send. Then the
 * response headers are scanned for a Location value and Set-Cookie values. Those new cookies are
 * merged over the ones sent, and the merged text replaces params.cookies, so passing the same
 * params to the next call carries the session on.
 */
#include "launcher/http_request.h"

#include "common/text.h"

#include <algorithm>
#include <vector>

namespace vd::launcher {
namespace {

constexpr std::string_view kCrlf = "\r\n";

// A header line's name and value: around its first ":", trimmed; both empty without one.
std::pair<std::string, std::string> nameAndValue(std::string_view line) {
    const std::size_t colon = line.find(':');
    // A line without ":" gives an empty name and an empty value, and is still passed on as a
    // header.
    if (colon == std::string_view::npos) return {};
    return {std::string(trimBlanks(line.substr(0, colon))), std::string(trimBlanks(line.substr(colon + 1)))};
}

std::size_t findIgnoringCase(std::string_view text, std::string_view what, std::size_t from = 0) {
    if (what.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i)
        if (equalsIgnoringCase(text.substr(i, what.size()), what)) return i;
    return std::string_view::npos;
}

// The text between the first "Set-Cookie:" and the first ";" after it, trimmed; empty when either is missing.
std::string setCookieValue(std::string_view line) {
    constexpr std::string_view marker = "Set-Cookie:";
    const std::size_t start = findIgnoringCase(line, marker);
    if (start == std::string_view::npos) return {};
    // The ";" is looked for only after the marker, so a Set-Cookie line without one adds nothing.
    const std::size_t end = findIgnoringCase(line, ";", start + marker.size());
    if (end == std::string_view::npos) return {};
    return std::string(trimBlanks(line.substr(start + marker.size(), end - start - marker.size())));
}

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string cookieName(std::string_view entry) {
    entry = trimBlanks(entry);
    // An entry without "=" makes find return npos, so the whole entry is its name.
    return std::string(trimBlanks(entry.substr(0, entry.find('='))));
}

// Entries that name a cookie; splitting leaves empty ones where ";" stand side by side or at an end.
std::vector<std::string> cookieEntries(std::string_view text) {
    std::vector<std::string> entries;
    for (std::string& entry : splitText(text, ";"))
        if (!trimBlanks(entry).empty()) entries.push_back(std::move(entry));
    return entries;
}

}  // namespace

std::string defaultHeaderBlock(const std::string& url) {
    return "Referer: " + url +
           "\r\nAccept: */*"
           "\r\nAccept-Language: zh-cn"
           "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; Qm4x; .NET CLR 2.0.50727; .NET CLR "
           "3.0.04506.648; .NET CLR 3.5.21022)"
           "\r\nContent-Type: application/x-www-form-urlencoded";
}

std::string mergeCookies(std::string& cookies, std::string& newCookies) {
    // Both arguments are rewritten in place without spaces; the caller sees that form.
    cookies = withoutSpaces(cookies);
    newCookies = withoutSpaces(newCookies);
    std::vector<std::string> merged = cookieEntries(newCookies);
    std::vector<std::string> newNames;
    for (const std::string& entry : merged) newNames.push_back(cookieName(entry));
    // New cookies win by name. With cookies "a=1;b=2" and new "b=3", the result is "b=3; a=1".
    for (std::string& entry : cookieEntries(cookies))
        if (std::find(newNames.begin(), newNames.end(), cookieName(entry)) == newNames.end())
            merged.push_back(std::move(entry));
    std::string text;
    for (const std::string& entry : merged) {
        // Entries ending in "=deleted" are dropped, whether they are old or new.
        if (entry.ends_with("=deleted")) continue;
        if (!text.empty()) text += "; ";
        text += entry;
    }
    return text;
}

std::string httpRequest(const std::string& url, HttpRequestParams& params) {
    // Uses the platform's own request object.
    return httpRequest(url, params, [] { return http::createRequestObject(); });
}

std::string httpRequest(const std::string& url, HttpRequestParams& p, const RequestObjectFactory& makeObject) {
    std::unique_ptr<http::RequestObject> request = makeObject();
    // Without an object, the body is empty and no output parameter is touched.
    if (!request) return {};
    if (p.timeout != -1) {
        // A time-out of 0 gives 15000 ms and 30 gives 30000 ms, applied to all four time-outs.
        const int ms = p.timeout < 1 ? 15000 : p.timeout * 1000;
        request->setTimeouts(ms, ms, ms, ms);
    }
    if (!p.proxy.empty()) {
        request->setProxy(http::RequestObject::kNamedProxy, p.proxy);
        // Proxy credentials are set only when there is both a proxy and a user.
        if (!p.proxyUser.empty()) request->setCredentials(p.proxyUser, p.proxyPassword, p.credentialFlags);
    }
    request->open(p.method == 1 ? "POST" : "GET", url);
    if (p.noRedirect != 0) request->setOption(http::RequestObject::kRedirectsOption, 0);
    // The default block is written back into params, so it is also what the caller sees
    // afterwards.
    if (p.headers.empty()) p.headers = defaultHeaderBlock(url);
    if (!p.cookies.empty()) request->setRequestHeader("Cookie", p.cookies);
    // A single line without CRLF is sent as one header.
    if (p.headers.find(kCrlf) == std::string::npos) {
        auto [name, value] = nameAndValue(p.headers);
        request->setRequestHeader(name, value);
    } else {
        for (const std::string& line : splitText(p.headers, kCrlf)) {
            if (line.empty()) continue;
            auto [name, value] = nameAndValue(line);
            request->setRequestHeader(name, value);
        }
    }
    // A non-empty bodyBytes wins over bodyText.
    request->send(p.bodyBytes.empty() ? p.bodyText : p.bodyBytes);
    std::string body = request->responseBody();
    p.allHeaders = request->allResponseHeaders();

    p.newCookies.clear();
    p.location.clear();
    // Each line is matched anywhere in its text. The "Set-Cookie" match here is case-sensitive,
    // although setCookieValue itself ignores case.
    for (const std::string& line : splitText(p.allHeaders, kCrlf)) {
        if (line.find("Location:") != std::string::npos) p.location = nameAndValue(line).second;
        if (line.find("Set-Cookie") != std::string::npos) p.newCookies += setCookieValue(line) + "; ";
    }
    // Removes the "; " that follows the last cookie.
    if (p.newCookies.size() >= 2) p.newCookies.resize(p.newCookies.size() - 2);
    p.cookies = mergeCookies(p.cookies, p.newCookies);
    // With no Location, the caller gets the whole header text instead.
    if (p.location.empty()) p.location = p.allHeaders;
    return body;
}

}  // namespace vd::launcher
