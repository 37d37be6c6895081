/*
 * Runs libcurl's global set-up once, however many threads call it.
 */
#include "platform/http/curl_init.h"

#include <curl/curl.h>

#include <mutex>

namespace vd::http {

void initCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace vd::http
