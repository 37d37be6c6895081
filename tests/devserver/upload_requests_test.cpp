// "文件传输": the three phases into the account's folder, then the song in the album.
#include "devserver/store/accounts.h"
#include "devserver/store/albums.h"
#include "tests/devserver/devserver_env.h"

#include <filesystem>

namespace vd::test {
namespace {

namespace plan = devserver::plan;

using UploadRequests = DevServerTest;

// The four bytes of v as net::appendU32 writes them, for the size field of a message.
std::string u32(std::uint32_t v) {
    std::string out;
    net::appendU32(out, v);
    return out;
}

// One upload's fields. The defaults upload into album 1 for its owner, so each refusal case below
// changes a single field.
struct Upload {
    std::string account = "djowner1";
    std::string password = "owner12345";
    std::string title = "我的混音";
    std::string serverName = "2014125937.mp3";
    std::string albumId = "1";
    // The total announced in every phase; send sets it from the bytes, while the refusal cases set
    // it by hand.
    std::uint32_t size = 0;

    // Ten fields in a fixed order. In the 完成 phase the fourth field is 音乐 instead of the password
    // and the last carries the album id; in the other phases the last field stays empty and only
    // 数据 carries a chunk.
    std::vector<std::string> message(const std::string& phase, const std::string& chunk = {}) const {
        return {gbkOf("文件传输"),
                gbkOf(phase),
                gbkOf(account),
                gbkOf(phase == "完成" ? "音乐" : password),
                gbkOf("00:07"),
                gbkOf(title),
                gbkOf(serverName),
                u32(size),
                chunk,
                phase == "完成" ? gbkOf(albumId) : std::string()};
    }
    // Every phase, the file in pieces of 40,960 bytes.
    void send(FrameClient& c, const std::string& bytes) {
        // Set before the first message so that 开始, each 数据 and 完成 all announce the same total.
        // 100000 bytes go as chunks of 40960, 40960 and 18080.
        size = static_cast<std::uint32_t>(bytes.size());
        c.sendRawFields(message("开始"));
        for (std::size_t at = 0; at < bytes.size(); at += 40960)
            c.sendRawFields(message("数据", bytes.substr(at, 40960)));
        c.sendRawFields(message("完成"));
    }
};

std::string fileBytes(std::size_t n) {
    std::string out(n, '\0');
    // Adding i / 256 keeps the pattern from repeating every 256 bytes, so a chunk written at the
    // wrong offset shows: byte 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1.
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return out;
}

// Files in the account's upload folder, temporary ones included.
std::size_t filesOf(devserver::Store& store, long long accountId) {
    std::filesystem::path folder = store.uploadsDir() / std::to_string(accountId);
    // An account that never uploaded has no folder, which counts as no files.
    if (!std::filesystem::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST_F(UploadRequests, ThreePhasesStoreTheFileAndListItInTheAlbum) {
    auto c = connect();
    const long long owner = plan::account("djowner1").id;
    const std::size_t songsBefore = devserver::albums::songs(store(), 1).size();
    const std::string bytes = fileBytes(100000);
    Upload u;
    u.send(*c, bytes);
    // sync waits until the server has handled everything sent before it, so the checks below see
    // the finished upload.
    ASSERT_TRUE(c->sync());

    std::vector<devserver::SongRow> songs = devserver::albums::songs(store(), 1);
    ASSERT_EQ(songs.size(), songsBefore + 1);
    const devserver::SongRow& song = songs.back();
    EXPECT_EQ(song.title, "我的混音");
    EXPECT_EQ(song.duration, "00:07");
    EXPECT_EQ(song.extension, ".mp3");
    EXPECT_EQ(song.uploaderId, owner);
    // The stored file is named after the new song's id, not the client's serverName, and keeps its
    // extension.
    EXPECT_EQ(song.file, "uploads/" + std::to_string(owner) + "/" + std::to_string(song.id) + ".mp3");
    EXPECT_EQ(readAll(store().fileOf(song.file).string()), bytes);
    EXPECT_EQ(filesOf(store(), owner), 1u);  // no temporary file left

    c->sendFields({"用户专辑", "djowner1"});
    std::optional<Reply> own = c->nextWord("用户专辑");
    ASSERT_TRUE(own);
    // The owner's album listing ends with the new song: its title, album 1 and its id in the last
    // field.
    EXPECT_EQ(own->fields.back(), "夜店电音精选集|我的混音|1|" + std::to_string(song.id));

    // Its owner deletes it again: the row and the file go.
    c->sendFields({"删除歌曲", "djowner1", "owner12345", "1", std::to_string(song.id)});
    // Deleting by album and song id with the owner's password must remove both the row and the
    // file.
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(devserver::albums::songs(store(), 1).size(), songsBefore);
    EXPECT_EQ(filesOf(store(), owner), 0u);
}

TEST_F(UploadRequests, RefusedUploadsLeaveNoFileAndNoSong) {
    const long long owner = plan::account("djowner1").id;
    const std::string before = storeSnapshot(store());
    const std::string bytes = fileBytes(50000);
    struct Case {
        const char* why;
        Upload upload;
    };
    std::vector<Case> cases;
    // Each case starts from the valid defaults and changes one field, so each refusal has a single
    // reason.
    auto add = [&](const char* why, auto change) {
        Upload u;
        change(u);
        cases.push_back({why, u});
    };
    add("wrong password", [](Upload& u) { u.password = "wrong12345"; });
    add("name leaving the folder", [](Upload& u) { u.serverName = "../../../evil.mp3"; });
    add("hidden name", [](Upload& u) { u.serverName = ".mp3"; });
    add("not a music file", [](Upload& u) { u.serverName = "2014125937.sh"; });
    add("title with a bar", [](Upload& u) { u.title = "a|b"; });
    add("another owner's album", [](Upload& u) { u.albumId = "3"; });
    add("no such album", [](Upload& u) { u.albumId = "999"; });
    for (Case& k : cases) {
        // A new connection per case, so a refused upload leaves no state behind for the next one.
        auto c = connect();
        k.upload.send(*c, bytes);
        ASSERT_TRUE(c->sync()) << k.why;
        EXPECT_EQ(filesOf(store(), owner), 0u) << k.why;
    }

    auto c = connect();
    Upload u;
    // Announced above the limit (50 MiB by default).
    u.size = 60u << 20;
    c->sendRawFields(u.message("开始"));
    c->sendRawFields(u.message("数据", bytes));
    c->sendRawFields(u.message("完成"));
    // More bytes than announced: the upload is given up.
    u.size = 10;
    c->sendRawFields(u.message("开始"));
    c->sendRawFields(u.message("数据", bytes));
    c->sendRawFields(u.message("完成"));
    // Finished before all bytes came.
    u.size = static_cast<std::uint32_t>(bytes.size());
    c->sendRawFields(u.message("开始"));
    c->sendRawFields(u.message("数据", bytes.substr(0, 100)));
    c->sendRawFields(u.message("完成"));
    // Data for a file this connection never opened.
    u.serverName = "other.mp3";
    c->sendRawFields(u.message("数据", bytes));
    c->sendRawFields(u.message("完成"));
    // After the four bad sequences both the folder and a snapshot of the whole store must match
    // the state before any case ran.
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(filesOf(store(), owner), 0u);
    EXPECT_EQ(storeSnapshot(store()), before);
}

TEST_F(UploadRequests, AnUploadCutOffByTheClientLeavesNoFile) {
    const long long owner = plan::account("djowner1").id;
    {
        auto c = connect();
        Upload u;
        // Announces 100000 bytes but sends one chunk of 40960, so the upload is still open when
        // the block ends and closes the connection.
        u.size = 100000;
        c->sendRawFields(u.message("开始"));
        c->sendRawFields(u.message("数据", fileBytes(40960)));
        ASSERT_TRUE(c->sync());
        EXPECT_EQ(filesOf(store(), owner), 1u);  // the temporary file
    }
    // Cleanup follows the server noticing the closed connection, so the test polls instead of
    // checking once.
    EXPECT_TRUE(waitUntil([&] { return filesOf(store(), owner) == 0; }));
}

TEST_F(UploadRequests, ADeletedSongsIdAndPurchasesNeverPassToTheNextUpload) {
    auto owner = connect();
    auto buyer = connect();
    // A newly registered buyer, so it has bought nothing before this test.
    const std::string name = registerFresh(*buyer);
    const std::string buyerId = std::to_string(devserver::accounts::find(store(), name)->id);
    auto upload = [&] {
        Upload u;
        u.send(*owner, fileBytes(20000));
        EXPECT_TRUE(owner->sync());
        // The newest upload is the last song listed in album 1.
        return devserver::albums::songs(store(), 1).back().id;
    };
    auto buy = [&](long long song) {
        buyer->sendFields({"买歌", buyerId, std::to_string(song)});
        std::optional<Reply> r = buyer->nextWord("买歌");
        return r ? r->text : std::string("no reply");
    };

    const long long first = upload();
    // The reply carries the buyer's remaining coins and the song id.
    EXPECT_EQ(buy(first), "买歌|成功|48|" + std::to_string(first));
    owner->sendFields({"删除歌曲", "djowner1", "owner12345", "1", std::to_string(first)});
    ASSERT_TRUE(owner->sync());
    // Deleting the song also removes the buyer's purchase of it.
    EXPECT_EQ(devserver::accounts::boughtSongs(store(), std::stoll(buyerId)), std::vector<long long>{});

    const long long second = upload();
    EXPECT_GT(second, first);
    // The coins fall again, 48 to 46, so the new song is charged and not taken as owned through
    // the deleted one's purchase.
    EXPECT_EQ(buy(second), "买歌|成功|46|" + std::to_string(second)) << "the new song is paid for";
}

}  // namespace
}  // namespace vd::test
