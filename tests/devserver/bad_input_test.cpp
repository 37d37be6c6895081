// Malformed frames, unknown words, missing fields and clients that stall: no
// crash, no change to the store, and the other clients are still served.
#include "tests/devserver/devserver_env.h"

namespace vd::test {
namespace {

using BadInput = DevServerTest;

std::string header(std::uint8_t kind, std::uint32_t length, std::string_view tag = "QVTN") {
    std::string h(tag);
    h.push_back('\0');
    h.push_back(static_cast<char>(kind));
    net::appendU32(h, length);
    return h;
}

TEST_F(BadInput, BrokenStreamsCloseOnlyTheirOwnConnection) {
    const std::string before = storeSnapshot(store());
    struct Case {
        const char* why;
        std::string bytes;
    };
    std::string negative = header(1, 0x80000000u);
    const Case cases[] = {
        {"wrong tag", "HTTP/1.1 GET /\r\n\r\n"},
        {"wrong tag after a good frame", header(0, 6) + gbkOf("全专属") + "QVTX" + std::string(6, '\0')},
        {"negative length", negative},
        {"longer than the limit", header(1, 262145)},
    };
    for (const Case& k : cases) {
        auto bad = connect();
        auto good = connect();
        bad->sendRaw(k.bytes);
        EXPECT_TRUE(bad->seesClose()) << k.why;
        EXPECT_TRUE(good->sync()) << k.why;
    }
    EXPECT_EQ(storeSnapshot(store()), before);
}

TEST_F(BadInput, FramesThatMakeNoRequestAreIgnoredAndTheConnectionGoesOn) {
    auto c = connect();
    const std::string before = storeSnapshot(store());
    std::string contradicting = header(1, 8);
    net::appendU32(contradicting, 1000000);  // a million elements in eight bytes
    net::appendU32(contradicting, 0);
    std::string lengthPastEnd = header(1, 12);
    net::appendU32(lengthPastEnd, 1);
    net::appendU32(lengthPastEnd, 1000);
    lengthPastEnd += "abcd";
    std::string fileChunk = header(5, 4);
    net::appendU32(fileChunk, 0);
    std::string reservedByte = header(0, 4);
    reservedByte[4] = 1;
    reservedByte += "abcd";
    for (const std::string& bytes : {contradicting, lengthPastEnd, fileChunk, reservedByte, header(0, 0), header(1, 0)})
        c->sendRaw(bytes);
    c->sendText("登录");        // a field-array word as text
    c->sendText("启动成功|x");  // the word with more
    c->sendFields({"未知的词"});
    c->sendRawFields({"\xFF\xFF"});                     // no GBK text
    c->sendRawFields({gbkOf("登录"), "\x81", "\x81"});  // invalid GBK
    // Each word with fewer elements than it reads.
    for (const char* word : {"登录", "注册", "买歌", "下一页", "输入", "搜索", "某专辑", "某专辑列表", "用户专辑",
                             "建专辑", "删除歌曲", "文件传输", "时长"})
        c->sendFields({word});
    c->sendFields({"注册", "a", "b"});
    c->sendFields(
        {"文件传输", "开始", "djowner1", "owner12345", "00:01", "t", "x.mp3", "123", "", "1"});  // size not 4 bytes

    // Only the invalid-GBK login is answered (refused); then the connection still serves.
    std::optional<Reply> r = c->next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, "登录|失败");
    EXPECT_TRUE(c->sync());
    EXPECT_EQ(storeSnapshot(store()), before);
}

TEST_F(BadInput, AStalledClientDoesNotHoldUpTheOthers) {
    // One client announces a large frame and never finishes it; another sends half a header.
    auto stalled = connect();
    stalled->sendRaw(header(1, 200000) + std::string(1000, 'x'));
    auto halfHeader = connect();
    halfHeader->sendRaw("QVT");
    // Eight other machines.
    std::vector<std::unique_ptr<FrameClient>> others;
    for (int i = 1; i <= 8; ++i) {
        const std::string from = "127.0.1." + std::to_string(i);
        others.push_back(std::make_unique<FrameClient>(env().tcpPort, from.c_str()));
        ASSERT_TRUE(others.back()->connected());
    }
    for (auto& c : others) c->sendFields({"登录", "demo2014", "demo123456"});
    for (auto& c : others) {
        std::optional<Reply> r = c->nextWord("登录");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->parts().at(1), "成功");
    }
    // The stalled frame completes later and is handled like any other.
    stalled->sendRaw(std::string(199000, 'x'));
    EXPECT_TRUE(stalled->sync());
}

TEST_F(BadInput, ManyFramesInOneWriteAndOneFrameInManyWrites) {
    auto c = connect();
    std::string burst;
    for (int i = 0; i < 50; ++i) {
        std::string payload = net::fieldArrayPayload({gbkOf("下一页"), "5", "1"}).value();
        burst += header(1, static_cast<std::uint32_t>(payload.size())) + payload;
    }
    c->sendRaw(burst);
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(c->next()) << i;

    std::string payload = net::fieldArrayPayload({gbkOf("某专辑"), "2"}).value();
    std::string frame = header(1, static_cast<std::uint32_t>(payload.size())) + payload;
    for (char byte : frame) {
        c->sendRaw(std::string(1, byte));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::optional<Reply> r = c->next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fields.at(0), "某专辑");
}

}  // namespace
}  // namespace vd::test
