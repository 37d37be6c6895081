// The small exchanges that keep the server informed and let it speak: the
// heartbeat every 30 s, the notice the server may push, and the report of the
// user's online time at the orderly end.
#pragma once

#include "common/datetime.h"
#include "net/critical_section.h"

#include <optional>
#include <string>

namespace vd {
class PlayerCore;
}

namespace vd::online {

class ServerSession;

class Reports {
public:
    Reports(PlayerCore& player, ServerSession& session) : player_(player), session_(session) {}

    // The heartbeat timer's tick and the notice reply's handler.
    void bind();
    void addReplyHandlers();

    void sendHeartbeat();
    int sendHeartbeatFrame(const std::string& word);
    void showServerNotice(const std::string& title, const std::string& content);
    // Fetches the server clock and sends ["时长", user id, total hours] when
    // both clock readings are there and the interval is not negative.
    void reportOnlineTime();
    // The heartbeat lock is closed at the orderly end.
    void closeHeartbeatLock() { heartbeatLock_.close(); }

private:
    PlayerCore& player_;
    ServerSession& session_;
    net::CriticalSection heartbeatLock_;
};

// The total online hours of a report: the hours the login reply gave plus the
// run's seconds, rounded to 4 decimals, as decimal text; nothing when a clock
// reading is missing or the interval is negative.
std::optional<std::string> onlineTotal(const std::string& loginHours, const std::optional<DateTime>& start,
                                       const std::optional<DateTime>& end);

}  // namespace vd::online
