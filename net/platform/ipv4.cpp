/*
 * Converts host names and dotted text to IPv4. resolveIpv4 returns already dotted input unchanged;
 * otherwise it asks getaddrinfo for IPv4 stream addresses and formats the first one inet_ntop
 * accepts. parseIpv4 uses inet_pton for the strict a.b.c.d form.
 */
#include "net/platform/ipv4.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace vd::net::platform {

std::string resolveIpv4(std::string_view host) {
    if (host.empty()) return {};
    if (parseIpv4(host)) return std::string(host);
    std::string name(host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A resolver failure gives the same empty string as a host with no address.
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    std::string dotted;
    for (addrinfo* a = found; a && dotted.empty(); a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) dotted = text;
    }
    ::freeaddrinfo(found);
    return dotted;
}

std::optional<Ipv4Address> parseIpv4(std::string_view dotted) {
    if (dotted.empty() || dotted.size() >= INET_ADDRSTRLEN) return std::nullopt;
    std::string text(dotted);
    in_addr address{};
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) return std::nullopt;
    return Ipv4Address{address.s_addr};
}

}  // namespace vd::net::platform
