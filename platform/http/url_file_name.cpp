/*
 * Takes a URL's last path segment as a file name: drops the scheme, query and fragment,
 * percent-decodes the segment, and keeps it only if it is a plain name.
 */
#include "platform/http/url_file_name.h"

#include "common/text.h"

#include <string_view>

namespace vd::http {
namespace {

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

std::string fileNameFromUrlPath(const std::string& url) {
    std::string_view rest = url;
    std::size_t scheme = rest.find("://");
    if (scheme == std::string_view::npos) return {};
    rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::size_t pathStart = rest.find('/');
    if (pathStart == std::string_view::npos) return {};
    std::string name = percentDecode(rest.substr(rest.rfind('/') + 1));
    return isPlainFileName(name) ? name : std::string();
}

}  // namespace vd::http
