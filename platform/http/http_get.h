// One HTTP GET of a whole page or file.
#pragma once

#include <string>

namespace vd::http {

// The body of a successful (2xx) answer; empty when nothing could be fetched.
// Only http and https addresses are fetched; redirects stay on those two.
// The time-out is the setting "http.timeout_ms" for the whole transfer.
std::string get(const std::string& url);

}  // namespace vd::http
