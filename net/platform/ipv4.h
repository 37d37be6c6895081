// IPv4 addresses as the module passes them around: dotted text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vd::net::platform {

struct Ipv4Address {
    std::uint32_t networkOrder = 0;
};

// The host's first IPv4 address as dotted text; empty when it has none.
std::string resolveIpv4(std::string_view host);

// Strict dotted form a.b.c.d; nothing else.
std::optional<Ipv4Address> parseIpv4(std::string_view dotted);

}  // namespace vd::net::platform
