// The counts of songs auditioned and collected since the last report, one per
// (action, song id), in the order of their first use; sent every ten minutes.
#pragma once

#include "common/guarded.h"

#include <string>
#include <vector>

namespace vd::online {

class UsageCounters {
public:
    // Adds one to the count of (action, song id); an id with "|" or without a
    // GBK form is not counted.
    void count(const std::string& action, const std::string& songId);
    // The counters as the report carries them: "action|id|count".
    std::vector<std::string> texts() const;
    // Takes every counter out; put them back (added to any counted meanwhile)
    // when they could not be sent.
    std::vector<std::string> take();
    void giveBack(const std::vector<std::string>& texts);

private:
    struct Counter {
        std::string action;
        std::string songId;
        long long count = 0;
    };
    static std::vector<std::string> format(const std::vector<Counter>& counters);
    static void add(std::vector<Counter>& counters, const std::string& action, const std::string& songId, long long n);
    Guarded<std::vector<Counter>> counters_;
};

}  // namespace vd::online
