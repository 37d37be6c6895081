/*
 * Fetches the update page text, trying the page and then its fallback address, and gives the first
 * non-empty answer.
 */
#include "launcher/update_page_fetch.h"

#include "common/update_page.h"
#include "launcher/http_request.h"

namespace vd::launcher {
namespace {

std::string fetch(const std::string& url, int timeoutSeconds, bool utf8) {
    HttpRequestParams params;
    params.timeout = timeoutSeconds;
    return updatePageText(httpRequest(url, params), utf8);
}

}  // namespace

std::string fetchUpdatePage(const std::string& pageUrl, const std::string& fallbackUrl) {
    // At most four requests in order: page, fallback, page, fallback; the first non-empty one ends
    // the search.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (std::string text = fetch(pageUrl, 15, false); !text.empty()) return text;
        if (std::string text = fetch(fallbackUrl, 30, true); !text.empty()) return text;
    }
    return {};
}

}  // namespace vd::launcher
