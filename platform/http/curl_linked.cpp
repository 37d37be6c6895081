// libcurl linked into the program itself (the launcher), in place of the
// module: the same table, from the same entry.
#include "platform/http/curl_module.h"

namespace vd::http {

const CurlModule* curlModule() { return vedodor_curl_module(); }

}  // namespace vd::http
