// The optional arguments of IocpServer::start as the server uses them.
#pragma once

#include <string>
#include <string_view>

namespace vd::net {

struct ServerArguments {
    std::string bindAddress;  // dotted
    int port = 0;
    int workerCount = 0;
    int slotCount = 0;
    int callbackParam = 0;
    int defaultTimeout = 0;
    int maxRearms = 0;
};

// An argument not given is 0 or empty. The bind address goes through the host
// lookup; a name that resolves to nothing binds every address.
ServerArguments normaliseServerArguments(std::string_view bindAddress, int port, int workerCount, int slotCount,
                                         int callbackParam, int defaultTimeout, int maxRearms);

}  // namespace vd::net
