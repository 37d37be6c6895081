// Which addresses a URL stream may open. Server-supplied addresses are opened
// as http or https only, and whatever they redirect to stays on those protocols.
#pragma once

#include <string_view>

namespace vd::audio {

// FFmpeg protocols a URL stream may use, nested ones included (https runs on tls and tcp).
inline constexpr const char* kUrlProtocols = "http,https,tls,tcp";

// True for "http://" and "https://" addresses (scheme case-insensitive).
bool isStreamableUrl(std::string_view url);

}  // namespace vd::audio
