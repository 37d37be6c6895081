// The level of an account: one level for every two whole hours online, from
// "一级 平民" to "二十级 圣人", with its badge and a tip naming the next level.
#pragma once

#include <string>

namespace vd::online {

struct UserLevel {
    int level = 1;  // 1..20
    std::string title;
    std::string balloon;  // the tip on the badge
};

// From the online hours as the server reports them; an empty or non-numeric
// text counts as 0 hours, and 38 hours or more are level 20.
UserLevel userLevel(const std::string& onlineHours);

// The account line of the main window: account, coin balance and level title.
std::string accountLine(const std::string& account, const std::string& coins, const std::string& onlineHours);

}  // namespace vd::online
