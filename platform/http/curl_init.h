// libcurl's global set-up, which must run once before any handle is made and
// is not safe to run from two threads at once.
#pragma once

namespace vd::http {

// Sets libcurl up the first time it is called; any thread.
void initCurl();

}  // namespace vd::http
