#include "platform/http/http_get.h"

#include "common/paths.h"
#include "common/settings.h"
#include "platform/http/curl_init.h"

#include <curl/curl.h>

#include <algorithm>

namespace vd::http {
namespace {

struct Body {
    std::string bytes;
    std::size_t maxBytes;
};

// Taking less than was given stops the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
    Body& body = *static_cast<Body*>(out);
    if (size * count > body.maxBytes - body.bytes.size()) return 0;
    body.bytes.append(data, size * count);
    return size * count;
}

}  // namespace

std::string get(const std::string& url) {
    return get(url, static_cast<std::size_t>(std::max(settings::integer("http.page_max_bytes"), 0LL)));
}

std::string get(const std::string& url, std::size_t maxBytes) {
    if (!paths::isNetworkPath(url)) return {};
    initCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    Body body{{}, maxBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings::integer("http.timeout_ms")));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (maxBytes < std::string().max_size())
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || status < 200 || status > 299) return {};
    return std::move(body.bytes);
}

}  // namespace vd::http
