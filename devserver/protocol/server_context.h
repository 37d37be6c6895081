// What every request handler reaches: the store, the addresses of the web
// port, the limits, the log.
#pragma once

#include "devserver/protocol/password_attempts.h"
#include "devserver/protocol/web_addresses.h"
#include "devserver/store/store.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace vd::devserver {

// Rows of one catalogue page.
constexpr int kPageSize = 14;

struct ServerContext {
    Store& store;
    WebAddresses web;
    std::uint32_t maxUploadBytes = 0;
    // Bounds the password checks of every connection together.
    std::shared_ptr<PasswordAttempts> passwordAttempts;
    // One line per event; never given a password.
    std::function<void(const std::string&)> log;

    void note(const std::string& line) const {
        if (log) log(line);
    }
};

}  // namespace vd::devserver
