/*
 * Checks the account text rules: which strings isAcceptableText passes, the GBK byte length
 * allowed for accounts and passwords, the level, title and balloon text derived from online hours,
 * and how onlineTotal adds a session's run to the stored hours. The inputs are UTF-8 strings; the
 * forbidden tokens are written as GBK bytes and converted first.
 */
#include "common/gbk.h"
#include "online/account/acceptable_text.h"
#include "online/account/user_level.h"
#include "online/reports/reports.h"

#include <gtest/gtest.h>

namespace vd::online {
namespace {

// Dereferences the converted result without checking it, so only bytes that are known to convert
// may be passed.
std::string fromGbk(std::string_view bytes) { return *gbk::toUtf8(bytes); }

TEST(AcceptableText, EachForbiddenTokenIsRefusedWhereverItStands) {
    // The tokens as the server's GBK bytes.
    const char* tokens[] = {
        "\xA3\xAC", ",",        "\xA1\xA3",         "|", "\xA1\xA2", "?", "\xA3\xBF", "\xA3\xBB", ";", ":",  "\xA3\xBA",
        "+",        "-",        "\xA1\xAA",         "=", "\xA3\xA9", ")", "(",        "\xA3\xA8", " ", "%",  "#",
        "\xA3\xA4", "\xA3\xA1", "\xA1\xAD\xA1\xAD", "^", "&",        "*", "~",        "`",        "'", "\"", "<",
        ">",        "\xA1\xB6", "\xA1\xB7",         "\\"};
    for (const char* token : tokens) {
        std::string t = fromGbk(token);
        // Each token is tried both inside other text and on its own.
        EXPECT_EQ(isAcceptableText("abc" + t + "def"), 0) << t;
        EXPECT_EQ(isAcceptableText(t), 0) << t;
    }
    EXPECT_EQ(isAcceptableText("dj_ming@mail.cn"), 1) << "@ and . are allowed";
    EXPECT_EQ(isAcceptableText("夜色霓虹"), 1);
    EXPECT_EQ(isAcceptableText("……"), 0);
    EXPECT_EQ(isAcceptableText("…"), 1) << "one ellipsis is no token";
    // Empty text is refused.
    EXPECT_EQ(isAcceptableText(""), 0);
    EXPECT_EQ(isAcceptableText("smile😀"), 0) << "no GBK form: refused, not changed";
    // Characters whose GBK trail byte is 0x7C ("|") or 0x5C ("\") are whole characters, not tokens.
    for (const char* bytes : {"\x81\x7C", "\xB0\x5C", "\xD5\x5C"}) {
        std::string c = fromGbk(bytes);
        EXPECT_EQ(isAcceptableText("ab" + c + "cd"), 1) << c;
    }
}

TEST(AcceptableText, AccountsAndPasswordsAre6To16GbkBytes) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Each Chinese character here takes two GBK bytes: two characters make 4 bytes and fail, three
    // make 6 and pass, eight make 16 and pass, and one more ASCII letter makes 17 and fails.
    const Case cases[] = {{"abcd", false}, {"abcdef", true}, {"abcdefghijklmnop", true}, {"abcdefghijklmnopq", false},
                          {"夜色", false}, {"夜色霓", true}, {"夜色霓虹夜色霓虹", true}, {"夜色霓虹夜色霓虹a", false}};
    for (const Case& c : cases) EXPECT_EQ(hasAccountLength(c.text), c.ok) << c.text;
}

TEST(UserLevel, TwoHoursALevelFromOneToTwenty) {
    struct Case {
        const char* hours;
        int level;
        const char* title;
        const char* balloon;
    };
    // The level is the whole part of hours / 2 plus one, kept within 1 to 20: 7.9 gives 3 + 1 = 4,
    // 37 gives 19, 38 reaches 20, and empty or negative hours stay at 1. The balloon names the
    // next level at level × 2 hours and drops that clause at level 20.
    const Case cases[] = {
        {"", 1, "一级 平民", "您现在等级为：一级 平民，总在线时间达 2 小时即可到：二级 侍童"},
        {"0", 1, "一级 平民", "您现在等级为：一级 平民，总在线时间达 2 小时即可到：二级 侍童"},
        {"2", 2, "二级 侍童", "您现在等级为：二级 侍童，总在线时间达 4 小时即可到：三级 侍从"},
        {"7.9", 4, "四级 高级侍从", "您现在等级为：四级 高级侍从，总在线时间达 8 小时即可到：五级 见习骑士"},
        {"37", 19, "十九级 贤者", "您现在等级为：十九级 贤者，总在线时间达 38 小时即可到：二十级 圣人"},
        {"38", 20, "二十级 圣人", "您现在等级为：二十级 圣人"},
        {"1000", 20, "二十级 圣人", "您现在等级为：二十级 圣人"},
        {"-3", 1, "一级 平民", "您现在等级为：一级 平民，总在线时间达 2 小时即可到：二级 侍童"},
    };
    for (const Case& c : cases) {
        UserLevel level = userLevel(c.hours);
        EXPECT_EQ(level.level, c.level) << c.hours;
        EXPECT_EQ(level.title, c.title) << c.hours;
        EXPECT_EQ(level.balloon, c.balloon) << c.hours;
    }
}

TEST(OnlineTotal, LoginHoursPlusTheRunRoundedToFourDecimals) {
    DateTime start{2026, 12, 12, 10, 0, 0};
    // 4500 s is 1.25 h, so 12.5 becomes 13.75; one second is 0.000277 h, which rounds to 1.0003;
    // trailing zeros are dropped, so 2 hours print as 2; unreadable stored hours count as 0.
    EXPECT_EQ(onlineTotal("12.5", start, addSeconds(start, 4500)), "13.75");
    EXPECT_EQ(onlineTotal("", start, addSeconds(start, 7200)), "2");
    EXPECT_EQ(onlineTotal("1", start, addSeconds(start, 1)), "1.0003");
    EXPECT_EQ(onlineTotal("abc", start, addSeconds(start, 3600)), "1");
    EXPECT_EQ(onlineTotal("3", start, addSeconds(start, -60)), std::nullopt) << "a clock set back sends nothing";
    // A missing start or end time also yields nothing.
    EXPECT_EQ(onlineTotal("3", std::nullopt, start), std::nullopt);
    EXPECT_EQ(onlineTotal("3", start, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace vd::online
