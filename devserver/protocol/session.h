// What the server remembers about one client connection.
#pragma once

#include "devserver/protocol/upload_receiver.h"

#include <chrono>
#include <memory>
#include <string>

namespace vd::devserver {

struct Session {
    std::string peer;  // the client's address
    std::chrono::steady_clock::time_point connectedAt = std::chrono::steady_clock::now();
    // The account last logged in (or registered) on this connection; 0 for none.
    long long accountId = 0;
    // Its online hours as the login reply gave them, when it logged in, and
    // whether this login's online time has been reported already.
    double hoursAtLogin = 0;
    std::chrono::steady_clock::time_point loggedInAt;
    bool onlineTimeReported = false;
    // Online hours every login on this connection added together.
    double hoursAdded = 0;
    std::unique_ptr<UploadReceiver> upload;
};

}  // namespace vd::devserver
