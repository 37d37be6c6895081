// One HTTP GET of a whole page or file.
#pragma once

#include <cstddef>
#include <string>

namespace vd::http {

// The body of a successful (2xx) answer; empty when nothing could be fetched.
// Only http and https addresses are fetched; redirects stay on those two.
// The time-out is the setting "http.timeout_ms" for the whole transfer; a body
// longer than the setting "http.page_max_bytes" is not fetched at all: empty.
std::string get(const std::string& url);
// The same, but a body longer than maxBytes is not fetched at all: empty.
std::string get(const std::string& url, std::size_t maxBytes);

}  // namespace vd::http
