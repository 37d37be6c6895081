/*
 * Turns the raw arguments of a server start into the values it runs with: most arguments at zero
 * or below get a default, while a negative timeout is kept and the rearm limit is raised to at
 * least 1.
 */
#include "net/server/server_arguments.h"

#include "net/platform/ipv4.h"

namespace vd::net {

ServerArguments normaliseServerArguments(std::string_view bindAddress, int port, int workerCount, int slotCount,
                                         int callbackParam, int defaultTimeout, int maxRearms) {
    ServerArguments a;
    a.bindAddress = platform::resolveIpv4(bindAddress.empty() ? std::string_view("0.0.0.0") : bindAddress);
    // A lookup that yields an empty string falls back to binding every address.
    if (a.bindAddress.empty()) a.bindAddress = "0.0.0.0";
    a.port = port < 1 ? 80 : port;
    a.workerCount = workerCount < 1 ? 3 : workerCount;
    a.slotCount = slotCount < 1 ? 100 : slotCount;
    a.callbackParam = callbackParam < 0 ? 0 : callbackParam;
    a.defaultTimeout = defaultTimeout == 0 ? 60 : defaultTimeout;  // a negative one stays
    a.maxRearms = maxRearms <= 1 ? 1 : maxRearms;
    return a;
}

}  // namespace vd::net
