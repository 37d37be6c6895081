/*
 * Keeps one count per (action, song id) in a Guarded vector. count adds to it; texts formats a
 * copy as "action|id|count". take empties the vector in the same update call that returns its old
 * contents, and giveBack merges texts that were not sent with whatever was counted since.
 */
#include "online/catalogue/usage_counters.h"

#include "common/gbk.h"
#include "common/text.h"

#include <utility>

namespace vd::online {

void UsageCounters::add(std::vector<Counter>& counters, const std::string& action, const std::string& songId,
                        long long n) {
    // A linear search by pair: a match gets n added, otherwise a new counter is appended, so the
    // order is that of first use.
    for (Counter& c : counters)
        if (c.action == action && c.songId == songId) {
            c.count += n;
            return;
        }
    counters.push_back({action, songId, n});
}

void UsageCounters::count(const std::string& action, const std::string& songId) {
    // An id the report cannot carry would have every later report refused.
    if (songId.find('|') != std::string::npos || !gbk::fromUtf8(songId)) return;
    counters_.update([&](std::vector<Counter>& counters) { add(counters, action, songId, 1); });
}

std::vector<std::string> UsageCounters::format(const std::vector<Counter>& counters) {
    std::vector<std::string> out;
    for (const Counter& c : counters) out.push_back(c.action + "|" + c.songId + "|" + std::to_string(c.count));
    return out;
}

std::vector<std::string> UsageCounters::texts() const { return format(counters_.get()); }

std::vector<std::string> UsageCounters::take() {
    // The vector is exchanged for an empty one inside a single update call, so reading the
    // counters and clearing them happen in the same step.
    return format(counters_.update([](std::vector<Counter>& counters) { return std::exchange(counters, {}); }));
}

void UsageCounters::giveBack(const std::vector<std::string>& texts) {
    counters_.update([&](std::vector<Counter>& counters) {
        std::vector<Counter> back;
        for (const std::string& t : texts) {
            std::vector<std::string> parts = splitText(t, "|");
            // A text that does not split into exactly three parts is dropped. Returned counters go
            // first and keep their earlier place, and counts made meanwhile are added to them. For
            // example, giving back "a|7|3" while "a|7|1" is held yields "a|7|4".
            if (parts.size() == 3) add(back, parts[0], parts[1], parseInteger(parts[2]));
        }
        for (const Counter& c : counters) add(back, c.action, c.songId, c.count);
        counters = std::move(back);
    });
}

}  // namespace vd::online
