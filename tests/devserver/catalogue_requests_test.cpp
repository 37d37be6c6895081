// The start-up push, catalogue pages, suggestions and search over a real connection.
#include "devserver/store/catalogue.h"
#include "tests/devserver/devserver_env.h"

#include <httplib.h>

namespace vd::test {
namespace {

namespace plan = devserver::plan;

using CatalogueRequests = DevServerTest;

// The parts of a catalogue song line.
std::vector<std::string> lineParts(const std::string& line) { return splitText(line, "|"); }

TEST_F(CatalogueRequests, StartUpPushesInitialisationFirstPagesAndPageCounts) {
    auto c = connect();
    c->sendText("启动成功");
    std::optional<Reply> first = c->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, net::FrameKind::Text);
    EXPECT_EQ(first->text, "初始化");

    for (int list = 1; list <= 6; ++list) {
        std::optional<Reply> page = c->next();
        ASSERT_TRUE(page) << "list " << list;
        ASSERT_EQ(page->kind, net::FrameKind::FieldArray);
        std::vector<plan::Song> planned = plan::listSongs(list);
        ASSERT_EQ(page->fields.size(), std::min<std::size_t>(14, planned.size())) << "list " << list;
        // No reply word: the first element is a song line already.
        std::vector<std::string> parts = lineParts(page->fields[0]);
        ASSERT_EQ(parts.size(), 10u);
        EXPECT_EQ(parts[0], std::to_string(planned[0].id));
        EXPECT_EQ(parts[1], std::to_string(list));
        EXPECT_EQ(parts[2], planned[0].title);
        EXPECT_EQ(parts[9], std::to_string(planned[0].price));
    }
    std::optional<Reply> pages = c->next();
    ASSERT_TRUE(pages);
    // 30, 20, 16, 14 and 8 songs in lists 1 to 5.
    EXPECT_EQ(pages->fields, (std::vector<std::string>{"总页数", "3", "2", "2", "1", "1"}));
}

TEST_F(CatalogueRequests, SongLinesCarryDurationAndUrlsOfTheirFile) {
    auto c = connect();
    c->sendFields({"下一页", "2", "1"});
    std::optional<Reply> page = c->next();
    ASSERT_TRUE(page);
    // The first live mix is the FLV of 4 seconds; its main and alternative URL name the same file,
    // the alternative with a token of the server's own.
    std::vector<std::string> flv = lineParts(page->fields.at(0));
    EXPECT_EQ(flv[3], "00:04");
    EXPECT_EQ(flv[7], env().webBase() + "/songs/31.flv");
    EXPECT_EQ(flv[8].rfind(flv[7] + "&", 0), 0u) << flv[8];
    for (const std::string& line : page->fields) {
        std::vector<std::string> parts = lineParts(line);
        EXPECT_EQ(parts[7].rfind(env().webBase() + "/songs/" + parts[0] + ".", 0), 0u) << line;
        EXPECT_EQ(parts[8].rfind(parts[7] + "&", 0), 0u) << line;
    }

    // A player's first attempt, the alternative URL as it stands, gets the file;
    // the main URL needs the player's token.
    httplib::Client http("127.0.0.1", env().webPort);
    auto alternative = http.Get(flv[8].substr(env().webBase().size()));
    ASSERT_TRUE(alternative);
    EXPECT_EQ(alternative->status, 200);
    EXPECT_TRUE(alternative->body == readAll(store().fileOf(devserver::catalogue::song(store(), 31)->file).string()));
    auto bare = http.Get(flv[7].substr(env().webBase().size()));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 403);
}

TEST_F(CatalogueRequests, NextPageAnswersTheRowsOfThatPageAndNothingPastTheEnd) {
    auto c = connect();
    struct Case {
        const char* list;
        const char* page;
        std::size_t rows;
        long long firstId;
    };
    // List 1 holds songs 1..30: pages of 14, 14 and 2.
    for (Case k : {Case{"1", "2", 14, 15}, Case{"1", "3", 2, 29}, Case{"6", "1", 10, 89}}) {
        c->sendFields({"下一页", k.list, k.page});
        std::optional<Reply> page = c->next();
        ASSERT_TRUE(page) << k.list << "/" << k.page;
        ASSERT_EQ(page->fields.size(), k.rows);
        EXPECT_EQ(lineParts(page->fields[0])[0], std::to_string(k.firstId));
    }
    // Past the end, or no such list: no frame (an array is never sent empty).
    for (auto bad : std::vector<std::vector<std::string>>{{"下一页", "1", "4"},
                                                          {"下一页", "7", "1"},
                                                          {"下一页", "0", "1"},
                                                          {"下一页", "1", "0"},
                                                          {"下一页", "x", "1"},
                                                          {"下一页", "1", "-1"}}) {
        c->sendFields(bad);
    }
    c->sendText("全专属");
    std::optional<Reply> after = c->next();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->word(), "全专属");
}

TEST_F(CatalogueRequests, SuggestionsListMatchingTitles) {
    auto c = connect();
    c->sendFields({"输入", "remix"});
    std::optional<Reply> r = c->next();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->fields.front(), "输入");
    EXPECT_EQ(r->fields.size(), 9u);  // the word and at most eight titles
    EXPECT_EQ(r->fields[1], "English Remix 01");

    c->sendFields({"输入", "没有这首歌"});
    r = c->next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fields, std::vector<std::string>{"输入"});
}

TEST_F(CatalogueRequests, SearchAnswersSongLinesOrAMessage) {
    auto c = connect();
    c->sendFields({"搜索", "慢摇夜色1"});
    std::optional<Reply> r = c->next();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->fields.front(), "搜索");
    std::vector<std::string> titles;
    for (std::size_t i = 1; i < r->fields.size(); ++i) titles.push_back(lineParts(r->fields[i])[2]);
    EXPECT_EQ(titles, (std::vector<std::string>{"慢摇夜色10", "慢摇夜色11", "慢摇夜色12", "慢摇夜色13", "慢摇夜色14",
                                                "慢摇夜色15", "慢摇夜色16"}));

    struct Case {
        const char* text;
        const char* message;
    };
    for (Case k : {Case{"没有这首歌", "结果|没有找到与“没有这首歌”有关的歌曲"},
                   Case{"a|b", "结果|请输入正确的搜索内容"}, Case{"", "结果|请输入正确的搜索内容"}}) {
        c->sendFields({"搜索", k.text});
        r = c->next();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, net::FrameKind::Text);
        EXPECT_EQ(r->text, k.message);
    }
}

}  // namespace
}  // namespace vd::test
