// "全专属", "某专辑", "某专辑列表", "用户专辑", "建专辑" and "删除歌曲".
#include "devserver/store/albums.h"
#include "tests/devserver/devserver_env.h"

#include <filesystem>

namespace vd::test {
namespace {

namespace plan = devserver::plan;

using AlbumRequests = DevServerTest;

// Splits one reply element at "|". The tests below index these parts by position, so each checks
// the part count first.
std::vector<std::string> lineParts(const std::string& line) { return splitText(line, "|"); }

// The songs the plan puts into an album.
std::vector<plan::Song> plannedAlbumSongs(long long albumId) {
    // Keeps the order plan::songs() gives, so planned[0] is the album's first planned song and is
    // compared with the reply's first song line.
    std::vector<plan::Song> out;
    for (const plan::Song& s : plan::songs())
        if (s.albumId == albumId) out.push_back(s);
    return out;
}

// The chart reply is a field array holding the word itself, then one seven-part line per planned
// album.
TEST_F(AlbumRequests, ChartListsEveryAlbumWithItsPictures) {
    auto c = connect();
    c->sendText("全专属");
    std::optional<Reply> r = c->next();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->kind, net::FrameKind::FieldArray);
    ASSERT_EQ(r->fields.size(), 1 + plan::albums().size());
    EXPECT_EQ(r->fields[0], "全专属");
    std::vector<std::string> first = lineParts(r->fields[1]);
    // Parts 2 and 5 are full URLs built on the test server's web base, and part 4 is left
    // unchecked.
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "djowner1");
    EXPECT_EQ(first[2], env().webBase() + "/pictures/album-1-avatar.png");
    EXPECT_EQ(first[3], "夜店电音精选集");
    EXPECT_EQ(first[5], env().webBase() + "/pictures/album-1-cover.jpg");
    EXPECT_EQ(first[6], "95");
    // The word in the other frame kind is not this request.
    c->sendFields({"全专属"});
    c->sendFields({"下一页", "5", "1"});
    // The field-array "全专属" gets no reply, so this frame answers the "下一页" request for list 5,
    // page 1. Its first song line carries the list number in part 1.
    r = c->next();
    ASSERT_TRUE(r);
    EXPECT_EQ(lineParts(r->fields.at(0)).at(1), "5");
}

TEST_F(AlbumRequests, AlbumSongsTracksAndOwnSongs) {
    auto c = connect();
    std::vector<plan::Song> planned = plannedAlbumSongs(4);
    c->sendFields({"某专辑", "4"});
    std::optional<Reply> r = c->next();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->fields.size(), 1 + planned.size());
    EXPECT_EQ(r->fields[0], "某专辑");
    std::vector<std::string> song = lineParts(r->fields[1]);
    // An album song line has nine parts. Part 0 is the song id, part 1 the album id and part 2 the
    // title. Part 7 is the song URL and part 8 is expected to be "2".
    ASSERT_EQ(song.size(), 9u);
    EXPECT_EQ(song[0], std::to_string(planned[0].id));
    EXPECT_EQ(song[1], "4");
    EXPECT_EQ(song[2], planned[0].title);
    // rfind at position 0 only tests whether the URL starts with base, "/songs/", the id and a
    // dot, so the extension stays open.
    EXPECT_EQ(song[7].rfind(env().webBase() + "/songs/" + song[0] + ".", 0), 0u);
    EXPECT_EQ(song[8], "2");

    c->sendFields({"某专辑列表", "4"});
    r = c->next();
    ASSERT_TRUE(r);
    // "某专辑列表" answers only the titles after its word, in the same order as the "某专辑" lines.
    std::vector<std::string> tracks{"某专辑列表"};
    for (const plan::Song& s : planned) tracks.emplace_back(s.title);
    EXPECT_EQ(r->fields, tracks);

    // An unknown album gives the word alone.
    c->sendFields({"某专辑", "999"});
    r = c->next();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fields, std::vector<std::string>{"某专辑"});

    // This user's lines match album 4's songs in number. Each line joins album name, song title,
    // album id and song id with "|".
    c->sendFields({"用户专辑", "岚川用户"});
    r = c->next();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->fields.size(), 1 + planned.size());
    EXPECT_EQ(r->fields[1],
              "岚川原创舞曲合辑|" + std::string(planned[0].title) + "|4|" + std::to_string(planned[0].id));
}

// A "建专辑" request: account, name, introduction, avatar bytes and extension, cover bytes and extension.
std::vector<std::string> createRequest(const std::string& account, const std::string& name, std::string cover,
                                       std::string coverExt = "jpg", std::string avatar = "AVATAR",
                                       std::string avatarExt = "png") {
    // The words are converted to GBK here, while picture bytes and extensions go out as given, so
    // a case can send any byte string in those fields.
    return {gbkOf("建专辑"),   gbkOf(account),       gbkOf(name),      gbkOf("一段足够长的专辑介绍文字"),
            std::move(avatar), std::move(avatarExt), std::move(cover), std::move(coverExt)};
}

TEST_F(AlbumRequests, CreatingAnAlbumStoresItsPictures) {
    auto c = connect();
    // registerFresh leaves this connection logged in as the new account, which owns the albums
    // created below.
    const std::string account = registerFresh(*c);
    c->sendRawFields(createRequest(account, "我的第一张原创专辑", "COVERBYTES"));
    // nextWord waits for a reply whose word is "创建好". Its second part is the new album's id, used
    // to look the row up in the store.
    std::optional<Reply> r = c->nextWord("创建好");
    ASSERT_TRUE(r);
    const long long id = std::stoll(r->parts().at(1));
    std::optional<devserver::AlbumRow> album = devserver::albums::find(store(), id);
    ASSERT_TRUE(album);
    EXPECT_EQ(album->owner, account);
    // The stored row names each picture relative to the pictures folder, and each file must hold
    // exactly the bytes sent.
    EXPECT_EQ(readAll((store().picturesDir() / album->cover).string()), "COVERBYTES");
    EXPECT_EQ(readAll((store().picturesDir() / album->avatar).string()), "AVATAR");

    // Without an avatar the album takes its owner's picture.
    c->sendRawFields(createRequest(account, "我的第二张原创专辑", "COVER2", "gif", "", ""));
    r = c->nextWord("创建好");
    ASSERT_TRUE(r);
    album = devserver::albums::find(store(), std::stoll(r->parts().at(1)));
    ASSERT_TRUE(album);
    // The avatar is compared with the default picture by contents, not by file name.
    EXPECT_EQ(readAll((store().picturesDir() / album->avatar).string()),
              readAll((store().picturesDir() / "avatar-default.png").string()));
}

TEST_F(AlbumRequests, AlbumCreationRefusalsChangeNothing) {
    auto c = connect();
    const std::string account = registerFresh(*c);
    auto stranger = connect();  // nobody logged in there
    // A refusal must leave every table row and the number of files in the pictures folder
    // unchanged, so no partly written picture may remain.
    const std::string before = storeSnapshot(store());
    const auto picturesBefore = std::distance(std::filesystem::directory_iterator(store().picturesDir()), {});
    struct Case {
        const char* why;
        FrameClient* client;
        std::vector<std::string> request;
    };
    // Each case breaks a single rule and keeps the rest valid, so a refusal can only come from
    // that rule.
    const Case cases[] = {
        {"name taken", c.get(), createRequest(account, "夜店电音精选集", "C")},
        {"not logged in", stranger.get(), createRequest(account, "陌生人的原创专辑", "C")},
        {"another account", c.get(), createRequest("demo2014", "冒名顶替的专辑名", "C")},
        {"name of 10 bytes", c.get(), createRequest(account, "五个字专辑", "C")},
        {"name with a bar", c.get(), createRequest(account, "原创|专辑名称很好", "C")},
        {"cover of 100 KB", c.get(), createRequest(account, "封面太大的专辑名", std::string(102400, 'x'))},
        {"avatar of 30 KB", c.get(), createRequest(account, "头像太大的专辑名", "C", "jpg", std::string(30720, 'x'))},
        {"no cover", c.get(), createRequest(account, "没有封面的专辑名", "")},
        {"not a picture", c.get(), createRequest(account, "扩展名不对的专辑", "C", "exe")},
        {"path as extension", c.get(), createRequest(account, "扩展名是路径专辑", "C", "../../x")},
    };
    for (const Case& k : cases) {
        k.client->sendRawFields(k.request);
        std::optional<Reply> r = k.client->next();
        ASSERT_TRUE(r) << k.why;
        // Each case must be answered, and with the text frame "创建失败" rather than silence.
        EXPECT_EQ(r->text, "创建失败") << k.why;
    }
    EXPECT_EQ(storeSnapshot(store()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store().picturesDir()), {}), picturesBefore);
}

TEST_F(AlbumRequests, DeletingAnUploadedSongChecksAccountAndPassword) {
    auto c = connect();
    std::vector<plan::Song> planned = plannedAlbumSongs(5);  // djmaster's
    const std::string songId = std::to_string(planned[0].id);
    // The media file of the album's first song, checked after that song is deleted.
    const std::filesystem::path file = store().fileOf("media/" + std::string(plan::media()[planned[0].media].file));
    const std::string before = storeSnapshot(store());
    // These four requests each break one condition: password, uploader, album or song id. No reply
    // is read for them, and the store is compared only after sync succeeds.
    for (const std::vector<std::string>& request :
         std::vector<std::vector<std::string>>{{"删除歌曲", "djmaster", "wrong12345", "5", songId},  // wrong password
                                               {"删除歌曲", "demo2014", "demo123456", "5", songId},  // not the uploader
                                               {"删除歌曲", "djmaster", "master2014", "4", songId},  // another album
                                               {"删除歌曲", "djmaster", "master2014", "5", "x"}}) {
        c->sendFields(request);
    }
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(storeSnapshot(store()), before);

    // With matching account, password, album and id, the song leaves album 5, which then has one
    // song fewer than planned.
    c->sendFields({"删除歌曲", "djmaster", "master2014", "5", songId});
    ASSERT_TRUE(c->sync());
    EXPECT_EQ(devserver::albums::songs(store(), 5).size(), planned.size() - 1);
    // Generated media are shared: only uploaded files go with their song.
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace vd::test
