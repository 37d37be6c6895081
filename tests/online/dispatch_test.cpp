/*
 * Tests the session's connect and the routing of replies. connect() runs the spawned connect job
 * inline and pumps the loop for its outcome. Text replies are split at "|" and routed by their
 * first word to message boxes, login state, the notice window or the settings file. Field replies
 * are routed by their first element, and any element that matches no word goes to the catalogue
 * page handler. All traffic runs through the fixture's FakeLink.
 */
#include "common/ini.h"
#include "online/session/reply_dispatch.h"
#include "tests/online/online_fixture.h"

#include <thread>
#include <utility>

namespace vd::test {
namespace {

using Dispatch = OnlineFixture;

// The account reply of the stand-in for every test here.
const std::string kLogin = "登录|成功|42|dj阿明|300|12.5|2026-12-01 20:00|2026-01-02|7,9,11";

// A good connect sends the two start texts, sets the session value and calls the continuation
// once. A failed one shows a box and exits in order with code 0. The exit hook throws
// hooks::ProcessExit, so the test sees the exit as an exception.
TEST_F(Dispatch, ConnectingSendsTheTwoStartRequestsAndEndsTheProgramWhenItCannot) {
    int wentOn = 0;
    connect([&] { ++wentOn; });
    ASSERT_EQ(link.frames(), (std::vector<FakeLink::Frame>{textFrame("启动成功"), textFrame("全专属")}));
    EXPECT_EQ(link.connectedTo, "127.0.0.1:6872");
    EXPECT_EQ(link.sessionValue, 112);
    EXPECT_EQ(wentOn, 1);

    link.clear();
    link.connects = false;
    EXPECT_THROW(connect([&] { ++wentOn; }), hooks::ProcessExit);
    EXPECT_EQ(wentOn, 1) << "the start-up does not go on";
    EXPECT_TRUE(link.frames().empty());
    EXPECT_EQ(desktop.boxes().back().text, "无法连接服务器，请检查网络是否正常");
    EXPECT_EQ(desktop.boxes().back().title, "温馨提示");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], std::make_pair(hooks::ExitKind::Orderly, 0));
}

// A server that never answers the connect holds up neither the UI loop nor
// anything but the start-up's last steps, and nothing goes out before it answers.
TEST_F(Dispatch, AConnectThatHangsLeavesTheUiLoopAnswering) {
    // hold() makes the connect block. The connect job is swapped out of spawned for a no-op and
    // run on a real thread, and waitUntilHeld makes sure it is inside connect before the checks.
    link.hold();
    bool wentOn = false;
    online.started([&] { wentOn = true; });
    std::thread connecting(std::exchange(spawned.back(), [] {}));
    ASSERT_TRUE(link.waitUntilHeld());
    bool answered = false;
    ui::loop().post([&] { answered = true; });
    loop.pump();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(wentOn);
    // Before the connect outcome, sendText returns 0 and records nothing.
    EXPECT_EQ(online.session().sendText("心跳"), 0) << "a timer's request before the outcome goes nowhere";
    EXPECT_TRUE(link.frames().empty());

    link.release();
    connecting.join();
    // The outcome is posted by the connect thread, so the pump delivers it and runs the
    // continuation.
    loop.pump();
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{textFrame("启动成功"), textFrame("全专属")}));
    EXPECT_TRUE(exits.empty());
}

// Before each case, the account edit is disabled and the notice hidden, so that case's effect
// shows alone. kLogin comes last, so every earlier case runs logged out.
TEST_F(Dispatch, TextRepliesInTheirOrderAndShortOnesChangeNothing) {
    struct Case {
        std::string reply;
        std::vector<std::string> boxes;  // texts shown, in order
        bool loggedIn;
        bool notice = false;  // the notice window shown
    };
    // A notice needs exactly three fields; two or four show nothing.
    const Case cases[] = {
        {"结果|没有找到", {"没有找到"}, false},
        {"结果", {}, false},
        {"登录|失败", {"登录失败，请检查用户名或密码是否输入正确！"}, false},
        {"登录|成功|42", {}, false},  // too short to apply: only the edits come back
        {"注册|失败", {"注册失败，用户名可能重复了，请重新输入，感谢支持！"}, false},
        {"公告|标题", {}, false},
        {"公告|标题|内容|多余", {}, false},
        {"公告|标题|内容", {}, false, true},
        {"创建失败", {"创建失败，专辑名称已被使用"}, false},
        {"创建失败|x", {}, false},
        {"初始化|x", {}, false},
        {"没有这个词|a|b", {}, false},
        {"", {}, false},
        {kLogin, {}, true},
    };
    for (const Case& c : cases) {
        std::size_t before = desktop.boxes().size();
        main().编辑框帐号.setEnabled(false);
        windows->noticeWindow.hide();
        link.replyText(c.reply);
        EXPECT_EQ(windows->noticeWindow.visible(), c.notice) << c.reply;
        std::vector<std::string> shown;
        auto boxes = desktop.boxes();
        for (std::size_t i = before; i < boxes.size(); ++i) shown.push_back(boxes[i].text);
        EXPECT_EQ(shown, c.boxes) << c.reply;
        EXPECT_EQ(player->state().loggedIn.load(), c.loggedIn) << c.reply;
        // rfind with position 0 tests for a prefix, so only login and register replies check the
        // edit.
        if (c.reply.rfind("登录", 0) == 0 || c.reply.rfind("注册", 0) == 0) {
            EXPECT_TRUE(main().编辑框帐号.enabled()) << c.reply << ": the edits come back after every account reply";
        }
    }
    EXPECT_TRUE(link.frames().empty()) << "no reply here asks for a request";
}

TEST_F(Dispatch, AFailedLoginStopsTheAutomaticLogin) {
    // A failed login clears the auto-login key in the settings file and shows its box with the
    // title "登录情况：".
    ini::writeText(settingsFile(), "个人信息", "自动", "1");
    link.replyText("登录|失败");
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "自动"), "");
    EXPECT_EQ(desktop.boxes().back().title, "登录情况：");
}

TEST_F(Dispatch, FieldArraysByTheirWordAndEverythingElseIsACataloguePage) {
    std::vector<std::string> pages;
    online.session().dispatch().onCataloguePage([&](const online::FieldsReply& r) { pages.push_back(r.word()); });

    // The "总页数" elements 1 to 5 set lastPage for lists 1 to 5, and list 6 is left at 0. A shorter
    // reply sets only the counters it carries.
    link.replyFields({"总页数", "3", "4", "5", "6", "7"});
    auto counts = player->catalogue().listPages.get();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(counts[i].lastPage, i + 2) << i;
    EXPECT_EQ(counts[6].lastPage, 0) << "the sixth list keeps its counter";

    link.replyFields({"总页数", "9", "8"});  // only the counters that are there
    counts = player->catalogue().listPages.get();
    EXPECT_EQ(counts[1].lastPage, 9);
    EXPECT_EQ(counts[2].lastPage, 8);
    EXPECT_EQ(counts[3].lastPage, 5);

    // A bare song line is one element, so the handler's word is the whole line.
    link.replyFields({"12|3|1|夜色|03:30|a|b|c|http://h/1.mp3|http://h/1a.mp3|5"});
    link.replyFields({"未知的词", "x"});
    EXPECT_EQ(pages,
              (std::vector<std::string>{"12|3|1|夜色|03:30|a|b|c|http://h/1.mp3|http://h/1a.mp3|5", "未知的词"}));
    // An empty array reaches no handler, so the count stays 2.
    link.replyFields({});  // an empty frame is nothing
    EXPECT_EQ(pages.size(), 2u);
}

TEST_F(Dispatch, BadBytesOnTheWireNeitherCrashNorMatch) {
    // A payload that is no GBK: it decodes with replacement characters and matches no word.
    link.dispatch->dispatchText(online::TextReply::fromGbk(std::string("\xFF\xFE|\x81", 4)));
    // Undecodable bytes must neither log in nor show a box.
    link.dispatch->dispatchFields(online::FieldsReply::fromGbk({std::string("\xFF"), std::string()}));
    EXPECT_FALSE(player->state().loggedIn.load());
    EXPECT_TRUE(desktop.boxes().empty());
}

}  // namespace
}  // namespace vd::test
