/*
 * Implements RequestObject on one libcurl easy handle per object. The setters only store the
 * request in fields; send turns them into curl options, performs the transfer synchronously and
 * keeps the answer. onBody and onHeader are the write and header callbacks, and they reach the
 * object through the this pointer given as their data. The handle lives as long as the object and
 * is not reset between sends. createRequestObject loads libcurl on first use and wraps a fresh
 * handle.
 */
#include "platform/http/request_object.h"

#include "common/settings.h"
#include "common/text.h"
#include "platform/http/curl_module.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vd::http {
namespace {

class CurlRequestObject final : public RequestObject {
public:
    CurlRequestObject(const CurlModule& lib, CURL* curl) : lib_(lib), curl_(curl) {}
    ~CurlRequestObject() override { lib_.easyCleanup(curl_); }

    void setTimeouts(int resolveMs, int connectMs, int sendMs, int receiveMs) override {
        resolveMs_ = resolveMs;
        connectMs_ = connectMs;
        sendMs_ = sendMs;
        receiveMs_ = receiveMs;
    }
    void setProxy(int setting, const std::string& proxy) override {
        // Any other setting clears the proxy, so send sets no CURLOPT_PROXY.
        proxy_ = setting == kNamedProxy ? proxy : std::string();
    }
    void setCredentials(const std::string& user, const std::string& password, int flags) override {
        (flags == kProxyCredentials ? proxyCredentials_ : serverCredentials_) = {user, password};
    }
    void open(const std::string& verb, const std::string& url) override {
        verb_ = verb;
        url_ = url;
    }
    void setOption(int option, int value) override {
        // Any nonzero value switches redirects on; every other option is dropped.
        if (option == kRedirectsOption) redirects_ = value != 0;
    }
    void setRequestHeader(const std::string& name, const std::string& value) override {
        if (name.empty()) return;
        // Names compare without case, so setting Content-Type after content-type replaces the
        // value in place and keeps the first spelling and position.
        for (auto& header : headers_)
            if (equalsIgnoringCase(header.first, name)) {
                header.second = value;
                return;
            }
        headers_.emplace_back(name, value);
    }
    void send(const std::string& body) override;
    std::string responseBody() override { return body_; }
    std::string allResponseHeaders() override { return responseHeaders_; }

private:
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto* object = static_cast<CurlRequestObject*>(self);
        // Taking less than was given stops the transfer: a body beyond the bound is no answer.
        if (size * count > object->maxBody_ - object->received_.size()) return 0;
        object->received_.append(data, size * count);
        return size * count;
    }
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& headers = static_cast<CurlRequestObject*>(self)->responseHeaders_;
        std::string line(data, size * count);
        // Each answer of a redirect chain starts afresh: only the last one's headers are kept.
        if (line.starts_with("HTTP/")) headers.clear();
        else if (!trimBlanks(line).empty()) headers += std::string(trimBlanks(line)) + "\r\n";
        return size * count;
    }

    const CurlModule& lib_;
    CURL* curl_;
    int resolveMs_ = kDefaultResolveMs, connectMs_ = kDefaultConnectMs, sendMs_ = kDefaultSendMs,
        receiveMs_ = kDefaultReceiveMs;
    std::string proxy_;
    std::pair<std::string, std::string> proxyCredentials_, serverCredentials_;
    // GET until open is called.
    std::string verb_ = "GET", url_;
    bool redirects_ = true;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string received_, body_, responseHeaders_;
    // Read from the setting at each send before the transfer starts; onBody checks against it.
    std::size_t maxBody_ = 0;
};

void CurlRequestObject::send(const std::string& body) {
    CURL* c = curl_;
    lib_.easySetopt(c, CURLOPT_URL, url_.c_str());
    lib_.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib_.easySetopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With redirects off, a 3xx answer ends the transfer, and since it is below 400 its body is
    // kept.
    lib_.easySetopt(c, CURLOPT_FOLLOWLOCATION, redirects_ ? 1L : 0L);
    lib_.easySetopt(c, CURLOPT_MAXREDIRS, 10L);
    lib_.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    // However slowly an answer trickles in, it has a bound in size and in time.
    maxBody_ = static_cast<std::size_t>(std::max(settings::integer("http.page_max_bytes"), 0LL));
    // onBody enforces the same bound again on the bytes as they arrive.
    lib_.easySetopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
    // A setting of 0 or less leaves the whole transfer without a time limit.
    if (const long long total = settings::integer("http.request_max_ms"); total > 0)
        lib_.easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(total));
    // Name lookup is part of curl's connect phase: the shorter of the two bounds it.
    int connect = connectMs_;
    // E.g. resolve 5000 with connect 60000 gives 5000. Resolve 0 keeps 60000. Connect 0 with
    // resolve 5000 gives 5000. A non-positive value counts as no bound.
    if (resolveMs_ > 0 && (connect <= 0 || resolveMs_ < connect)) connect = resolveMs_;
    if (connect > 0) lib_.easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect));
    // A send or receive that stalls that long fails, as a wait on the socket would.
    const int stall = std::max(sendMs_, receiveMs_);
    // The larger stall time is rounded up to whole seconds: 30000 gives 30 s and 1500 gives 2 s. A
    // transfer below 1 byte per second for that long is aborted.
    if (stall > 0) {
        lib_.easySetopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        lib_.easySetopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stall + 999) / 1000));
    }
    if (!proxy_.empty()) lib_.easySetopt(c, CURLOPT_PROXY, proxy_.c_str());
    if (!proxyCredentials_.first.empty()) {
        lib_.easySetopt(c, CURLOPT_PROXYUSERNAME, proxyCredentials_.first.c_str());
        lib_.easySetopt(c, CURLOPT_PROXYPASSWORD, proxyCredentials_.second.c_str());
    }
    if (!serverCredentials_.first.empty()) {
        lib_.easySetopt(c, CURLOPT_USERNAME, serverCredentials_.first.c_str());
        lib_.easySetopt(c, CURLOPT_PASSWORD, serverCredentials_.second.c_str());
    }
    // A body forces a request with content. The size is set first, so COPYPOSTFIELDS copies
    // exactly body.size() bytes and the string need not outlive the call. A verb other than POST
    // keeps its name through CURLOPT_CUSTOMREQUEST, so PUT with a body stays PUT. A GET with an
    // empty body sets none of this.
    if (verb_ == "POST" || !body.empty()) {
        lib_.easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        lib_.easySetopt(c, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (verb_ != "POST") lib_.easySetopt(c, CURLOPT_CUSTOMREQUEST, verb_.c_str());
    }
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers_) list = lib_.slistAppend(list, (name + ": " + value).c_str());
    // An empty Expect header stops curl from adding Expect: 100-continue to larger request bodies.
    list = lib_.slistAppend(list, "Expect:");
    lib_.easySetopt(c, CURLOPT_HTTPHEADER, list);
    lib_.easySetopt(c, CURLOPT_WRITEFUNCTION, &CurlRequestObject::onBody);
    lib_.easySetopt(c, CURLOPT_WRITEDATA, this);
    lib_.easySetopt(c, CURLOPT_HEADERFUNCTION, &CurlRequestObject::onHeader);
    lib_.easySetopt(c, CURLOPT_HEADERDATA, this);

    // Both are cleared before each transfer, as the callbacks only append to them.
    received_.clear();
    responseHeaders_.clear();
    const CURLcode result = lib_.easyPerform(c);
    long status = 0;
    lib_.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The header list is freed only after perform, as curl reads it during the transfer.
    lib_.slistFreeAll(list);
    // Any status below 400 keeps the body, a 3xx included; a status of 0 means no answer arrived.
    body_ = result == CURLE_OK && status > 0 && status < 400 ? std::move(received_) : std::string();
}

}  // namespace

std::unique_ptr<RequestObject> createRequestObject() {
    // The first object loads libcurl, on the thread that makes it.
    const CurlModule* lib = curlModule();
    // Null both when libcurl cannot be loaded and when it cannot make a handle; otherwise the new
    // object owns the handle.
    CURL* curl = lib ? lib->easyInit() : nullptr;
    if (!curl) return nullptr;
    return std::make_unique<CurlRequestObject>(*lib, curl);
}

}  // namespace vd::http
