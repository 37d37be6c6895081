/*
 * Builds the module's one exported function table and sets libcurl up globally on the first call.
 * The static initializer runs once even when threads race, and its result is kept for every later
 * call.
 */
#include "platform/http/curl_module.h"

extern "C" __attribute__((visibility("default"))) const vd::http::CurlModule* vedodor_curl_module() {
    using vd::http::CurlModule;
    // libcurl's global set-up is not safe to run from two threads at once: it runs here, once.
    static const CurlModule* const module = []() -> const CurlModule* {
        // A failed set-up leaves null for good: the initializer never runs again, so no later call
        // retries it.
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        // Static, so the pointer handed out stays valid for the life of the process; version and
        // size come from this build.
        static const CurlModule table{vd::http::kCurlModuleVersion,
                                      sizeof(CurlModule),
                                      &curl_easy_init,
                                      &curl_easy_setopt,
                                      &curl_easy_perform,
                                      &curl_easy_getinfo,
                                      &curl_easy_cleanup,
                                      &curl_slist_append,
                                      &curl_slist_free_all,
                                      &curl_multi_init,
                                      &curl_multi_cleanup,
                                      &curl_multi_add_handle,
                                      &curl_multi_remove_handle,
                                      &curl_multi_perform,
                                      &curl_multi_info_read,
                                      &curl_multi_poll,
                                      &curl_multi_wakeup};
        return &table;
    }();
    return module;
}
