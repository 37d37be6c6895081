/*
 * Maps the server's online-hours text to a level: the whole hours, halved and capped at index 19,
 * pick a title from the table, and the tip names the next title and the hours it needs.
 */
#include "online/account/user_level.h"

#include "common/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace vd::online {
namespace {

constexpr std::array<std::string_view, 20> kTitles = {
    "一级 平民",     "二级 侍童",   "三级 侍从",   "四级 高级侍从", "五级 见习骑士", "六级 步兵骑士", "七级 骑兵骑士",
    "八级 圣殿骑士", "九级 从男爵", "十级 男爵",   "十一级 子爵",   "十二级 伯爵",   "十三级 侯爵",   "十四级 公爵",
    "十五级 大公",   "十六级 亲王", "十七级 国王", "十八级 皇帝",   "十九级 贤者",   "二十级 圣人",
};

}  // namespace

UserLevel userLevel(const std::string& onlineHours) {
    double hours = parseNumber(onlineHours);
    // Non-finite, negative or zero hours count as 0, and the cap at 1e6 keeps the cast in range;
    // for 5.9 hours, whole is 5 and index is 2, which is level 3.
    long long whole = std::isfinite(hours) && hours > 0 ? static_cast<long long>(std::min(hours, 1e6)) : 0;
    int index = static_cast<int>(std::min<long long>(whole / 2, 19));
    UserLevel level;
    level.level = index + 1;
    level.title = kTitles[index];
    level.balloon = "您现在等级为：" + level.title;
    // The top level has no next one to name.
    if (index < 19)
        level.balloon +=
            "，总在线时间达 " + std::to_string(2 * (index + 1)) + " 小时即可到：" + std::string(kTitles[index + 1]);
    return level;
}

std::string accountLine(const std::string& account, const std::string& coins, const std::string& onlineHours) {
    return "帐号：" + account + "    DJ币：" + coins + "    当前等级：" + userLevel(onlineHours).title;
}

}  // namespace vd::online
