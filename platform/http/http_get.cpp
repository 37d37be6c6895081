/*
 * Fetches one page into memory with libcurl's easy interface, loaded through curlModule. get(url)
 * takes its size bound from the setting and passes it to get(url, maxBytes). That overload sets up
 * a handle, streams the body through collect into a Body, frees the handle, and returns the body
 * only for a 2xx answer.
 */
#include "platform/http/http_get.h"

#include "common/paths.h"
#include "common/settings.h"
#include "platform/http/curl_module.h"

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
    // The check compares against the room left instead of adding size plus chunk, so it cannot
    // overflow when maxBytes is huge. bytes.size() never exceeds maxBytes, so the subtraction
    // cannot wrap. E.g. maxBytes 10 with 8 held and a 3-byte chunk: 3 > 2, so 0 is returned and
    // curl ends the transfer with a write error.
    if (size * count > body.maxBytes - body.bytes.size()) return 0;
    body.bytes.append(data, size * count);
    return size * count;
}

}  // namespace

std::string get(const std::string& url) {
    // A negative setting counts as 0, which leaves collect no room for any body byte.
    return get(url, static_cast<std::size_t>(std::max(settings::integer("http.page_max_bytes"), 0LL)));
}

std::string get(const std::string& url, std::size_t maxBytes) {
    if (!paths::isNetworkPath(url)) return {};
    // The first fetch loads libcurl, on the thread that fetches.
    const CurlModule* lib = curlModule();
    if (!lib) return {};
    CURL* curl = lib->easyInit();
    if (!curl) return {};
    Body body{{}, maxBytes};
    lib->easySetopt(curl, CURLOPT_URL, url.c_str());
    lib->easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib->easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib->easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    lib->easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings::integer("http.timeout_ms")));
    lib->easySetopt(curl, CURLOPT_WRITEFUNCTION, collect);
    lib->easySetopt(curl, CURLOPT_WRITEDATA, &body);
    // A bound at or above the string's max_size is not given to curl; collect still applies it to
    // the bytes that arrive.
    if (maxBytes < std::string().max_size())
        lib->easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    CURLcode rc = lib->easyPerform(curl);
    long status = 0;
    lib->easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib->easyCleanup(curl);
    // The status is read before cleanup frees the handle, and stays 0 when no answer came. A
    // transfer stopped by collect or by the size option fails rc; any non-2xx answer fails the
    // status test.
    if (rc != CURLE_OK || status < 200 || status > 299) return {};
    return std::move(body.bytes);
}

}  // namespace vd::http
