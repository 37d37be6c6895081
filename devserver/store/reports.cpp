/*
 * Each record runs one INSERT under the database lock, stamps it with nowText and returns whether
 * the statement ran.
 */
#include "devserver/store/reports.h"

namespace vd::devserver::reports {

bool recordHeartbeat(Store& store, std::string_view peer) {
    std::lock_guard guard(store.db().lock());
    // A peer's first heartbeat inserts count 1; each later one adds 1 and moves last_at.
    Statement s(store.db(),
                "INSERT INTO heartbeats(peer, count, last_at) VALUES(?, 1, ?) "
                "ON CONFLICT(peer) DO UPDATE SET count = count + 1, last_at = excluded.last_at");
    s.bind(1, peer).bind(2, nowText());
    return s.run();
}

bool recordNotice(Store& store, std::string_view title, std::string_view content) {
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), "INSERT INTO notices(title, content, sent_at) VALUES(?, ?, ?)");
    s.bind(1, title).bind(2, content).bind(3, nowText());
    return s.run();
}

}  // namespace vd::devserver::reports
