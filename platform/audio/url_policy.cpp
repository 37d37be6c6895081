/*
 * Accepts only http and https addresses, whatever the case of the scheme.
 */
#include "platform/audio/url_policy.h"

#include "common/text.h"

namespace vd::audio {

bool isStreamableUrl(std::string_view url) {
    return startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://");
}

}  // namespace vd::audio
