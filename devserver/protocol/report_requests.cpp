// "心跳", "统计" and "时长": recorded, never answered.
#include "common/text.h"
#include "devserver/protocol/requests.h"
#include "devserver/store/accounts.h"
#include "devserver/store/catalogue.h"
#include "devserver/store/reports.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vd::devserver::requests {
namespace {

// Most a single counter may add; larger counts are not a client's.
constexpr long long kMaxCount = 100000;
// Time a report may claim beyond the login's age: the client's own
// measurement starts from the server clock, a moment before or after logging in.
// Granted once per connection, so logging in again earns no more of it.
constexpr double kOnlineSlackHours = 0.01;

double hoursSince(std::chrono::steady_clock::time_point then) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - then).count() / 3600.0;
}

std::optional<catalogue::UsageCount> usageCount(const std::string& gbk) {
    std::optional<std::string> text = textOf(gbk);
    if (!text) return std::nullopt;
    std::vector<std::string> parts = splitText(*text, "|");
    if (parts.size() != 3 || (parts[0] != "试听" && parts[0] != "收藏")) return std::nullopt;
    std::optional<long long> song = numberOf(parts[1]);
    std::optional<long long> count = numberOf(parts[2]);
    if (!song || !count || *count < 1 || *count > kMaxCount) return std::nullopt;
    return catalogue::UsageCount{parts[0], *song, *count};
}

// A plain decimal: digits with at most one point.
std::optional<double> hoursOf(const std::string& gbk) {
    if (gbk.empty() || gbk.size() > 24) return std::nullopt;
    int points = 0;
    for (char ch : gbk) {
        if (ch == '.') ++points;
        else if (ch < '0' || ch > '9') return std::nullopt;
    }
    if (points > 1 || gbk.front() == '.' || gbk.back() == '.') return std::nullopt;
    double value = parseNumber(gbk);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

void heartbeat(const ServerContext& c, Session& s, Replies& out) { reports::recordHeartbeat(c.store, s.peer); }

void statistics(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::vector<catalogue::UsageCount> counts;
    for (const std::string& element : a) {
        std::optional<catalogue::UsageCount> count = usageCount(element);
        if (!count) return;  // a frame with one bad counter changes nothing
        counts.push_back(*count);
    }
    if (!counts.empty() && !catalogue::addUsage(c.store, counts)) c.note("statistics refused");
}

void onlineTime(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<long long> userId = numberOf(a[0]);
    std::optional<double> total = hoursOf(a[1]);
    if (!userId || !total || s.accountId == 0 || *userId != s.accountId || s.onlineTimeReported) return;
    // The report carries the login's hours plus this run's; only this run's are new.
    const double added = *total - s.hoursAtLogin;
    // Every login on the connection together stays within the connection's age.
    const double allowed = std::min(hoursSince(s.loggedInAt), hoursSince(s.connectedAt) - s.hoursAdded);
    if (added < 0 || added > allowed + kOnlineSlackHours) {
        c.note("online time refused");
        return;
    }
    if (accounts::addOnlineHours(c.store, *userId, added)) {
        s.onlineTimeReported = true;
        s.hoursAdded += added;
    }
}

}  // namespace vd::devserver::requests
