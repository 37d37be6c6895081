// "心跳", "统计", "时长" and the pushed "公告".
#include "devserver/store/accounts.h"
#include "devserver/store/catalogue.h"
#include "tests/devserver/devserver_env.h"

namespace vd::test {
namespace {

namespace plan = devserver::plan;

using ReportRequests = DevServerTest;

TEST_F(ReportRequests, HeartbeatsAreCountedPerPeer) {
    auto c = connect();
    const long long before = queryNumber(store(), "SELECT count FROM heartbeats WHERE peer = '127.0.0.1'");
    c->sendText("心跳");
    c->sendText("心跳");
    // sync returns only after the album-chart answer, so both heartbeats have been handled before
    // the count is read.
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(queryNumber(store(), "SELECT count FROM heartbeats WHERE peer = '127.0.0.1'"), before + 2);
}

TEST_F(ReportRequests, StatisticsAddUpAndShowInTheSongLines) {
    auto c = connect();
    c->sendFields({"统计", "试听|7|3", "收藏|7|1"});
    c->sendFields({"统计", "试听|7|2"});
    c->sendFields({"统计"});  // a tick with nothing counted
    ASSERT_TRUE(c->sync());
    std::optional<devserver::SongRow> song = devserver::catalogue::song(store(), 7);
    ASSERT_TRUE(song);
    // Song 7's auditions are 3 plus 2 from the two frames; the empty frame adds nothing.
    EXPECT_EQ(song->auditions, 5);
    EXPECT_EQ(song->collects, 1);

    c->sendFields({"下一页", "1", "1"});
    std::optional<Reply> page = c->next();
    ASSERT_TRUE(page);
    // Element 6 of page 1 must be song 7's line, whose parts 4 and 5 show the stored auditions and
    // collects.
    std::vector<std::string> line = splitText(page->fields.at(6), "|");
    EXPECT_EQ(line[0], "7");
    EXPECT_EQ(line[4], "5");
    EXPECT_EQ(line[5], "1");
}

TEST_F(ReportRequests, AStatisticsFrameWithOneBadCounterChangesNothing) {
    auto c = connect();
    const std::string before = storeSnapshot(store());
    // Each frame pairs a valid counter for song 8 with a bad one, so an unchanged snapshot shows
    // the whole frame was dropped.
    for (const char* bad :
         {"下载|7|1", "试听|99999|1", "试听|7|0", "试听|7|-2", "试听|7", "试听|7|1|9", "试听|x|1", "试听|7|1000001"})
        c->sendFields({"统计", "试听|8|1", bad});
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(storeSnapshot(store()), before);
}

TEST_F(ReportRequests, OnlineTimeAddsThisRunsHoursOnceForTheLoggedInAccount) {
    auto c = connect();
    const plan::Account& owner = plan::account("djowner1");
    const std::string id = std::to_string(owner.id);
    // Part 5 of the login reply is the account's online hours, 37 before this test reports
    // anything.
    ASSERT_EQ(logIn(*c, "djowner1", "owner12345").at(5), "37");
    const std::string before = storeSnapshot(store());
    // More than the connection has lasted, someone else's id, no number: refused.
    for (const std::vector<std::string>& request :
         std::vector<std::vector<std::string>>{{"时长", id, "38"},
                                               {"时长", std::to_string(plan::account("demo2014").id), "12.5001"},
                                               {"时长", id, "1e3"},
                                               {"时长", id, "36.9"},
                                               {"时长", id, ""}})
        c->sendFields(request);
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(storeSnapshot(store()), before);

    // A few seconds' worth is what a real run this short reports.
    c->sendFields({"时长", id, "37.0005"});
    c->sendFields({"时长", id, "37.0005"});  // a second report of the same login counts no more
    ASSERT_TRUE(c->sync());
    // 37.0005 is the new total, not 37 plus 37.0005; the single online_reports row shows the
    // repeat was refused.
    EXPECT_NEAR(devserver::accounts::findById(store(), owner.id)->onlineHours, 37.0005, 1e-9);
    EXPECT_EQ(queryNumber(store(), "SELECT COUNT(*) FROM online_reports WHERE account_id = " + id), 1);

    // This connection has not logged in, so its report for the same id changes nothing.
    auto anonymous = connect();
    anonymous->sendFields({"时长", id, "37.0006"});
    ASSERT_TRUE(anonymous->sync());
    EXPECT_NEAR(devserver::accounts::findById(store(), owner.id)->onlineHours, 37.0005, 1e-9);
}

TEST_F(ReportRequests, LoggingInAgainOnAConnectionEarnsNoMoreOnlineTime) {
    auto c = connect();
    const std::string name = registerFresh(*c);
    const long long account = devserver::accounts::find(store(), name)->id;
    const std::string id = std::to_string(account);
    // Each login reports nearly the whole allowance a connection this young has.
    for (int login = 0; login < 5; ++login) {
        ASSERT_EQ(logIn(*c, name, "secret123").at(1), "成功");
        const double hours = devserver::accounts::findById(store(), account)->onlineHours;
        c->sendFields({"时长", id, std::to_string(hours + 0.009)});
    }
    ASSERT_TRUE(c->sync());
    // Only the first login's report counts: a fresh account goes from 0 to 0.009, and later
    // reports are refused.
    EXPECT_NEAR(devserver::accounts::findById(store(), account)->onlineHours, 0.009, 1e-9);
    EXPECT_EQ(queryNumber(store(), "SELECT COUNT(*) FROM online_reports WHERE account_id = " + id), 1);
}

TEST_F(ReportRequests, NoticesReachEveryConnectionAndAreRecorded) {
    auto a = connect();
    auto b = connect();
    ASSERT_TRUE(a->sync());
    ASSERT_TRUE(b->sync());
    // The returned count is the number of connections the notice reached, here a and b.
    EXPECT_EQ(env().server->pushNotice("维护通知", "今晚十点停机维护"), 2);
    for (FrameClient* c : {a.get(), b.get()}) {
        std::optional<Reply> r = c->next();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, net::FrameKind::Text);
        EXPECT_EQ(r->parts(), (std::vector<std::string>{"公告", "维护通知", "今晚十点停机维护"}));
    }
    EXPECT_EQ(queryNumber(store(), "SELECT COUNT(*) FROM notices WHERE title = '维护通知'"), 1);
    // Text that would change the field count, or that GBK cannot carry, is refused.
    EXPECT_EQ(env().server->pushNotice("a|b", "c"), -1);
    EXPECT_EQ(env().server->pushNotice("title", "😀"), -1);
}

}  // namespace
}  // namespace vd::test
