// What every request handler reaches: the store, the addresses of the web
// port, the limits, the log.
#pragma once

#include "devserver/protocol/web_addresses.h"
#include "devserver/store/store.h"

#include <cstddef>
#include <functional>
#include <string>

namespace vd::devserver {

// Rows of one catalogue page.
constexpr int kPageSize = 14;

struct ServerContext {
    Store& store;
    WebAddresses web;
    std::uint32_t maxUploadBytes = 0;
    // Refused logins after which a connection is closed.
    int maxFailedLogins = 1;
    // One line per event; never given a password.
    std::function<void(const std::string&)> log;

    void note(const std::string& line) const {
        if (log) log(line);
    }
};

}  // namespace vd::devserver
