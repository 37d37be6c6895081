/*
 * Tests the info-center panel for a user's own albums: banned words, the create-album form's
 * checks before any request, picture picking, the listing and deleting of uploaded songs, choosing
 * an album to upload into, and clearing the user lists on log-out. The fixture sets the current
 * user's account and password. form() fills the four edits, and the sent requests are read from
 * link.rawFields, so picture bytes compare exactly as written.
 */
#include "common/gbk.h"
#include "online/albums/banned_words.h"
#include "online/albums/own_songs.h"
#include "online/upload/upload_queue.h"
#include "tests/online/album_fixture.h"
#include "tests/support/fifo_watch.h"

namespace vd::test {
namespace {

// The account in this login reply matches the owner of the three chart albums in the refusal test.
const std::string kLogin = "登录|成功|42|dj阿明|300|12.5|2026-12-01 20:00|2026-01-02|";

TEST(BannedWords, TheDataFileHoldsOnlyWordsThatCanBeFound) {
    // Each banned word must encode to GBK in 2 to 10 bytes, with every byte at least 0x80, so no
    // ASCII byte is in it.
    ASSERT_FALSE(online::bannedWords().empty());
    for (const std::string& word : online::bannedWords()) {
        std::optional<std::size_t> bytes = gbk::byteLength(word);
        ASSERT_TRUE(bytes) << word;
        EXPECT_TRUE(*bytes >= 2 && *bytes <= 10) << word;
        for (unsigned char c : word) EXPECT_GE(c, 0x80) << word;
    }
    // parseWordList trims spaces and CR and drops blank lines.
    EXPECT_EQ(online::parseWordList("甲乙\r\n\r\n 丙丁 \n"), (std::vector<std::string>{"甲乙", "丙丁"}))
        << "a blank line would be found in every name";
}

struct OwnAlbums : AlbumFixture {
    OwnAlbums() {
        player->state().currentUser.update([](UserRecord& u) {
            u.account = "dj阿明";
            u.password = "secret12";
        });
    }
    InfoCenterWindow& panel() { return info(); }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = dir.file(name);
        writeAll(path, bytes);
        return path;
    }
    void form(const std::string& avatar, const std::string& name, const std::string& cover, const std::string& intro) {
        panel().编辑框专辑头像.setText(avatar);
        panel().编辑框专辑名称.setText(name);
        panel().编辑框封面地址.setText(cover);
        panel().编辑框专辑介绍.setText(intro);
    }
};

// Lengths are counted in GBK bytes. A name passes from 11 to 29 bytes: ten is refused, and 29
// passes while 30 is refused. An introduction passes from 11 to 79 bytes. Banned words are checked
// in the name only. A cover must be under 102400 bytes and an avatar under 30720. A missing cover
// is refused, while a missing avatar is sent empty.
TEST_F(OwnAlbums, CreatingAnAlbumChecksEveryFieldInTurn) {
    const std::string five = "一二三四五";                  // 10 bytes
    const std::string fourteen = five + five + "一二三四";  // 28 bytes
    const std::string intro = "这是一张很好听的专辑";       // 20 bytes
    const std::string bad = "超级好听傻逼舞曲";
    // kNone leaves the edit empty; kMissing gives a path that is never written.
    enum Size : long long { kNone = -1, kMissing = -2 };
    struct Case {
        long long avatar;
        std::string name;
        long long cover;
        std::string introduction;
        const char* box;  // nullptr: the request goes out
    };
    const Case cases[] = {
        {kNone, "", 100, intro, "请完整输入信息"},
        {kNone, five + "6", kNone, intro, "请完整输入信息"},
        {kNone, five + "6", 100, intro, nullptr},
        {kNone, five, 100, intro, "专辑名称字数限定为 5~15 个字！"},
        {kNone, fourteen + "x", 100, intro, nullptr},
        {kNone, fourteen + "一", 100, intro, "专辑名称字数限定为 5~15 个字！"},
        {kNone, five + "😀", 100, intro, "专辑名称字数限定为 5~15 个字！"},
        {kNone, bad, 100, intro, "请不要发不文明言论"},
        {kNone, five + "6", 100, bad, nullptr},
        {kNone, five + "6", 100, five, "专辑介绍字数限定为 5~40 个字！"},
        {kNone, five + "6", 100, std::string(79, 'x'), nullptr},
        {kNone, five + "6", 100, std::string(80, 'x'), "专辑介绍字数限定为 5~40 个字！"},
        {kNone, five + "6", 102400, intro, "封面大小请限制在 100KB 以内！"},
        {kNone, five + "6", 102399, intro, nullptr},
        {kNone, five + "6", kMissing, intro, "封面图片无法读取，请重新选择！"},
        {30720, five + "6", 100, intro, "头像大小请限制在 30KB 以内！"},
        {30719, five + "6", 100, intro, nullptr},
        {kMissing, five + "6", 100, intro, nullptr},
    };
    for (const Case& c : cases) {
        link.clear();
        std::size_t boxes = desktop.boxes().size();
        std::string avatar = c.avatar == kNone      ? ""
                             : c.avatar == kMissing ? dir.file("none.jpg")
                                                    : file("a.x.jpg", std::string(c.avatar, 'a'));
        std::string cover = c.cover == kNone      ? ""
                            : c.cover == kMissing ? dir.file("none.gif")
                                                  : file("c.gif", std::string(c.cover, 'c'));
        form(avatar, c.name, cover, c.introduction);
        panel().按钮创建专辑.click();
        std::string what = c.name + " / " + std::to_string(c.avatar) + " / " + std::to_string(c.cover);
        if (c.box) {
            EXPECT_EQ(desktop.boxes().size(), boxes + 1) << what;
            EXPECT_EQ(lastBox(), c.box) << what;
            EXPECT_TRUE(link.frames().empty()) << what;
            continue;
        }
        EXPECT_EQ(desktop.boxes().size(), boxes) << what;
        auto sent = link.rawFields();
        ASSERT_EQ(sent.size(), 1u) << what;
        // The request has eight fields: the word, the account, the name, the introduction, the
        // avatar bytes and extension, and the cover bytes and extension. The extension follows the
        // last dot, so "a.x.jpg" gives "jpg", and it stays "jpg" for an unreadable avatar.
        const std::vector<std::string> expected = {*gbk::fromUtf8("建专辑"),
                                                   *gbk::fromUtf8("dj阿明"),
                                                   *gbk::fromUtf8(c.name),
                                                   *gbk::fromUtf8(c.introduction),
                                                   c.avatar > 0 ? std::string(c.avatar, 'a') : "",
                                                   c.avatar == kNone ? "" : "jpg",
                                                   std::string(c.cover, 'c'),
                                                   "gif"};
        EXPECT_EQ(sent[0], expected) << what;
    }
}

// A FIFO at a picture's name is read as a missing picture is, at once.
TEST_F(OwnAlbums, AFifoForAPictureFailsAsAMissingOneWithoutWaiting) {
    const std::string name = "一二三四五6", intro = "这是一张很好听的专辑";
    // A cover FIFO is refused with the missing-cover box. An avatar FIFO is sent as an empty
    // picture, and neither is opened for a blocking read.
    FifoWatch cover(dir.file("cover.gif"));
    form("", name, cover.path(), intro);
    std::size_t boxes = desktop.boxes().size();
    panel().按钮创建专辑.click();
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_EQ(lastBox(), "封面图片无法读取，请重新选择！");
    EXPECT_TRUE(cover.neverWaitedOn());

    FifoWatch avatar(dir.file("avatar.jpg"));
    form(avatar.path(), name, file("c.gif", "ccc"), intro);
    link.clear();
    panel().按钮创建专辑.click();
    EXPECT_TRUE(avatar.neverWaitedOn());
    auto sent = link.rawFields();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 8u);
    EXPECT_EQ(sent[0][4], "") << "an avatar that cannot be read goes as no picture";
}

// Three chart albums of the logged-in account refuse creation before the form is checked, so even
// an empty form gets this box and not the incomplete-form box.
TEST_F(OwnAlbums, ThreeOwnAlbumsRefuseANewOneBeforeAnythingIsRead) {
    player->state().albumChart.set(
        {album("1", "dj阿明", "一"), album("2", "dj阿明", "二"), album("3", "dj阿明", "三")});
    link.replyText(kLogin);
    link.clear();
    form("", "", "", "");
    panel().按钮创建专辑.click();
    EXPECT_EQ(lastBox(), "现在专辑数为 3，如需创建更多专辑，请发布更多原创歌曲！谢谢");
    EXPECT_TRUE(link.frames().empty());
}

// "创建好|77" adds the form's name with id 77, selects it after the old item, loads the form's cover
// into the picture box and turns to page 3.
TEST_F(OwnAlbums, TheCreatedAlbumJoinsTheChoiceWithItsCover) {
    panel().组合框专辑.addItem("旧专辑", 3);
    form("", "新的专辑名字x", file("c.png", png(20, 10, Qt::magenta)), "这是一张很好听的专辑");
    link.replyText("创建好|77");
    EXPECT_EQ(panel().组合框专辑.items().back(), (ui::ComboItem{"新的专辑名字x", 77}));
    EXPECT_EQ(panel().组合框专辑.selection(), 1);
    EXPECT_EQ(colourOf(panel().图片框封面.picture()), QColor(Qt::magenta));
    EXPECT_EQ(panel().高级选择夹1.current(), 3) << "the page \"选择专辑\"";
    EXPECT_EQ(lastBox(), "创建专辑成功，请选择后，为专辑添加原创DJ音乐");
}

TEST_F(OwnAlbums, PickedPicturesOfAnotherSizeAreOnlyAdvisedAgainst) {
    struct Case {
        ui::Button* button;
        ui::EditBox* edit;
        int width, height;
        const char* hint;
    };
    const Case cases[] = {
        {&panel().按钮打开封面, &panel().编辑框封面地址, 556, 300, "建议封面图片宽高为 556×430 像素，否则将会变形！"},
        {&panel().按钮打开封面, &panel().编辑框封面地址, 556, 430, nullptr},
        {&panel().超级按钮头像, &panel().编辑框专辑头像, 100, 120, "建议头像图片宽高为 120×120 像素，否则将会变形！"},
        {&panel().超级按钮头像, &panel().编辑框专辑头像, 120, 120, nullptr},
    };
    for (const Case& c : cases) {
        // PNG bytes are written under a .jpg name, and the size read from them decides the hint.
        std::string path =
            file(std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg", png(c.width, c.height, Qt::gray));
        std::size_t boxes = desktop.boxes().size();
        // answerPaths scripts the file dialog, which counts as one box with its filter, and a
        // wrong size adds a hint box.
        desktop.answerPaths({path});
        c.button->click();
        EXPECT_EQ(desktop.boxes()[boxes].filter, "支持文件(jpg;gif)|*.jpg;*.gif|");
        EXPECT_EQ(desktop.boxes().size(), boxes + (c.hint ? 2 : 1)) << path;
        if (c.hint) {
            EXPECT_EQ(lastBox(), c.hint);
        }
        EXPECT_EQ(c.edit->text(), path) << "the path is taken in any case";
    }
    // An empty answer cancels, and the last picked path stays.
    desktop.answerPaths({});
    panel().按钮打开封面.click();
    EXPECT_EQ(panel().编辑框封面地址.text(), dir.file("556x430.jpg")) << "cancelled: nothing changes";
}

TEST_F(OwnAlbums, UploadedSongsAreListedAndDeletedOnlyWhenTheRequestWentOut) {
    auto& list = panel().超级列表框音乐管理;
    // "short|line" yields no row. Column 1 holds the row number, column 2 the album and column 3
    // the song.
    link.replyFields({"用户专辑", "专辑A|歌一|k1|k2", "short|line", "专辑B|歌二|k3|k4", "专辑B|歌三|k5|k6"});
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cellText(2, 1), "2");
    EXPECT_EQ(list.cellText(2, 2), "专辑B");
    EXPECT_EQ(list.cellText(2, 3), "歌二");

    list.rightClick(0, 0);
    EXPECT_TRUE(desktop.boxes().empty()) << "no row selected: nothing to delete";

    list.setSelection(2);
    // An answer of 2 declines the confirmation and 1 accepts it.
    desktop.answer(2);
    list.rightClick(2, 1);
    EXPECT_EQ(desktop.boxes().back().text, "确定删除 专辑B？ 删除后将无法恢复");
    EXPECT_EQ(desktop.boxes().back().title, "告警 :");
    EXPECT_EQ(desktop.boxes().back().style, 1);
    EXPECT_TRUE(link.frames().empty()) << "declined";

    // With sends off, the delete request returns 0, so the row and the stored song stay.
    link.sends = false;
    desktop.answer(1);
    list.rightClick(2, 1);
    EXPECT_EQ(list.rowCount(), 3) << "not sent: the row stays";

    link.sends = true;
    desktop.answer(1);
    list.rightClick(2, 1);
    // The delete request carries the account, the password and the row's two keys. The row and its
    // stored keys are then removed.
    EXPECT_EQ(link.frames(),
              (std::vector<FakeLink::Frame>{fieldsFrame({"删除歌曲", "dj阿明", "secret12", "k3", "k4"})}));
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.cellText(2, 3), "歌三");
    EXPECT_EQ(online.ownSongs().ownAlbumSongs(), (std::vector<online::UploadedSongRecord>{{"k1", "k2"}, {"k5", "k6"}}));

    // A new "用户专辑" reply replaces the list and the stored songs.
    link.replyFields({"用户专辑", "专辑C|歌四|k7|k8"});
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(online.ownSongs().ownAlbumSongs(), (std::vector<online::UploadedSongRecord>{{"k7", "k8"}}));
}

TEST_F(OwnAlbums, ChoosingAnOwnAlbumStartsItsUploadListAfresh) {
    std::string cover = servePicture(Qt::cyan);
    player->state().albumChart.set({album("5", "乙", "别人的"), album("12", "dj阿明", "甲专辑", cover)});
    auto& combo = panel().组合框专辑;
    combo.addItem("甲专辑", 12);
    combo.addItem("新建的", 99);
    auto& uploads = panel().超级列表框上传;
    online.uploadQueue().add(file("mix.mp3", "x"), 1);

    std::size_t from = spawned.size();
    // Choosing an album clears the upload list and queue and asks for its track list by album id.
    // The cover loads on a spawned thread from the chart's URL.
    combo.userSelected(0);
    EXPECT_EQ(uploads.rowCount(), 0);
    EXPECT_TRUE(online.uploadQueue().items().empty());
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"某专辑列表", "12"})}));
    runSpawned(from);
    EXPECT_EQ(colourOf(panel().图片框封面.picture()), QColor(Qt::cyan));
    link.replyFields({"某专辑列表", "轨一", "轨二"});
    ASSERT_EQ(uploads.rowCount(), 2);
    EXPECT_EQ(uploads.cellText(2, 1), "轨二");
    EXPECT_EQ(uploads.cellText(2, 3), "完成");

    link.clear();
    // Album 99 is not in the chart, so nothing is requested and no cover is loaded.
    combo.userSelected(1);
    EXPECT_EQ(uploads.rowCount(), 0);
    EXPECT_TRUE(link.frames().empty()) << "an album made in this run is not in the chart";

    // These buttons switch the panel's pages, and 确定专辑 also shows the chosen name.
    panel().超级按钮确定专辑.click();
    EXPECT_EQ(panel().透明标签所选专辑.text(), "对应专辑：新建的");
    EXPECT_EQ(panel().高级选择夹1.current(), 4);
    panel().超级按钮创建新专辑.click();
    EXPECT_EQ(panel().高级选择夹1.current(), 2);
    panel().超级按钮创建新专辑1.click();
    EXPECT_EQ(panel().高级选择夹1.current(), 3);
}

TEST_F(OwnAlbums, TheLogOutEmptiesTheListsOfTheUsersOwnSongsUploadsAndAlbums) {
    InfoCenterWindow& info = windows->infoCenterWindow;
    info.超级列表框上传.addRow({"a"});
    info.超级列表框音乐管理.addRow({"b"});
    info.组合框专辑.addItem("专辑", 7);
    // The module must set the clearUserLists call, which empties both lists and the album choice.
    ASSERT_TRUE(player->calls().clearUserLists);
    player->calls().clearUserLists();
    EXPECT_EQ(info.超级列表框上传.rowCount(), 0);
    EXPECT_EQ(info.超级列表框音乐管理.rowCount(), 0);
    EXPECT_TRUE(info.组合框专辑.items().empty());
}

}  // namespace
}  // namespace vd::test
