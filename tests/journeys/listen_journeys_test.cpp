// Listening: an account, the catalogue, search and playing, as a person does
// them through the windows against the stand-in server.
#include "tests/journeys/journey_fixture.h"

#include <unistd.h>

namespace vd::test {
namespace {

using Accounts = Journey;

TEST_F(Accounts, ANewAccountIsRegisteredAndLogsInAtTheNextStart) {
    std::string account = "旅客" + std::to_string(::getpid() % 10000);
    click(main().标签注册);
    type(main().编辑框注册帐号, account);
    type(main().编辑框注册密码, "trip123456");
    type(main().编辑框注册密码2, "trip123456");
    type(main().编辑框注册邮箱, "trip@dj.cn");
    click(main().图形按钮注册);
    ASSERT_TRUE(waitForBox("注册成功，感谢你对REzoz的支持！"));
    ASSERT_TRUE(waitFor([&] { return main().标签注册信息.text().find("帐号：" + account) == 0; }))
        << main().标签注册信息.text();

    endPlayer();
    ASSERT_TRUE(startPlayer());
    EXPECT_TRUE(main().标签注册信息.text().empty()) << "no saved login: nobody is logged in";
    click(main().标签登录);
    type(main().编辑框帐号, account);
    type(main().编辑框密码, "trip123456");
    click(main().图形按钮登录);
    ASSERT_TRUE(waitFor([&] { return main().标签注册信息.text().find("帐号：" + account) == 0; }))
        << main().标签注册信息.text() << " " << lastBox();
    EXPECT_NE(main().标签注册信息.text().find("DJ币：50"), std::string::npos) << "a new account's coins";
}

TEST_F(Accounts, AWrongPasswordIsToldInABoxAndTheRightOneLogsIn) {
    click(main().标签登录);
    type(main().编辑框帐号, "demo2014");
    type(main().编辑框密码, "wrong12345");
    click(main().图形按钮登录);
    ASSERT_TRUE(waitForBox("登录失败，请检查用户名或密码是否输入正确！"));
    EXPECT_TRUE(main().标签注册信息.text().empty());

    ASSERT_TRUE(waitFor([&] { return main().编辑框密码.enabled(); }));
    type(main().编辑框密码, "demo123456");
    pressKey(main().编辑框密码, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !main().标签注册信息.text().empty(); })) << lastBox();
    EXPECT_EQ(main().标签注册信息.text(), "帐号：demo2014    DJ币：100    当前等级：七级 骑兵骑士");
}

using Catalogue = Journey;

TEST_F(Catalogue, AListIsBrowsedAndPagedThroughThePagingButtons) {
    choose(main().选择夹副, 2);  // 现场串烧: 20 songs, two pages
    ui::ListView& list = catalogueList(2);
    ASSERT_TRUE(waitFor([&] { return list.rowCount() == 14 && list.cellText(1, 1) == "现场串烧01"; }))
        << list.rowCount() << " " << list.cellText(1, 1);
    EXPECT_EQ(main().标签计算.text(), "1");

    click(main().图形按钮最新下一页);
    ASSERT_TRUE(waitFor([&] { return list.cellText(1, 1) == "现场串烧15"; })) << list.cellText(1, 1);
    EXPECT_EQ(list.rowCount(), 6);
    EXPECT_EQ(main().标签计算.text(), "2");
    auto* table = qobject_cast<QTableWidget*>(widget(list));
    ASSERT_TRUE(waitFor([&] { return table->rowCount() == 6 && table->item(5, 0) && table->item(5, 0)->text() == "现场串烧20"; }))
        << "the page a person sees";

    click(main().图形按钮最新上一页);
    ASSERT_TRUE(waitFor([&] { return list.cellText(1, 1) == "现场串烧01"; }));
    EXPECT_EQ(main().标签计算.text(), "1");
}

TEST_F(Catalogue, ASearchTakesASuggestionAndShowsItsResults) {
    type(main().编辑框搜索, "最强");
    ui::ListBox& suggestions = main().列表框显示搜索;
    ASSERT_TRUE(waitFor([&] { return suggestions.count() > 0 && suggestions.visible(); }));
    std::string picked = suggestions.itemText(1);
    EXPECT_EQ(picked.rfind("最强", 0), 0u) << picked;
    choose(suggestions, picked);
    EXPECT_EQ(main().编辑框搜索.text(), picked);

    click(main().按钮搜索);
    ui::ListBox& found = results().列表框搜索;
    ASSERT_TRUE(waitTicking([&] { return found.count() > 0 && results().visible() && found.visible(); }));
    EXPECT_NE(found.itemText(1).find(picked), std::string::npos) << found.itemText(1);
    auto* shown = qobject_cast<QListWidget*>(widget(found));
    ASSERT_TRUE(waitTicking([&] { return shown->count() == found.count(); })) << "the results a person sees";
}

}  // namespace
}  // namespace vd::test
