// libcurl, built into a module of its own (libvedodor_curl.so beside the
// player) and loaded on first use, so that the player starts without libcurl
// and the libraries it brings (TLS, Kerberos, LDAP, SSH, ...) mapped. Both
// sides include this file; the launcher links libcurl instead.
#pragma once

#include <curl/curl.h>

#include <cstddef>

namespace vd::http {

inline constexpr const char* kCurlModuleFile = "libvedodor_curl.so";
inline constexpr const char* kCurlModuleEntry = "vedodor_curl_module";
// Raised with every change to CurlModule.
inline constexpr int kCurlModuleVersion = 1;

// libcurl's own functions, each as the one of that name. libcurl's global
// set-up has run once the table is handed out.
struct CurlModule {
    int version;
    std::size_t size;  // sizeof(CurlModule) as the module was built
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_perform) easyPerform;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_wakeup) multiWakeup;
};

// The program's side: libcurl, set up at the first call, on the calling thread,
// and kept for the life of the process. Null when the module beside the program
// is missing, cannot be loaded or comes from another build; every later call
// then gives null at once.
const CurlModule* curlModule();

}  // namespace vd::http

// The one symbol the module exports.
extern "C" const vd::http::CurlModule* vedodor_curl_module();
