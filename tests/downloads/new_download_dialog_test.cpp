/*
 * Checks the URL text helpers and the new-download dialog of the downloads module. The helper
 * tests run tables of inputs through urlDecode and fileNameFromUrl. The dialog tests set the
 * current user's URL, token and title, show the dialog, type into its controls and click. They
 * then read the task list, the dialog's labels, the boxes the scripted desktop answered and the
 * 个人信息 section of the settings file. Drive roots given to the info center decide which folders lie
 * on a filesystem the dialog knows about.
 */
#include "common/ini.h"
#include "downloads/url_text.h"
#include "tests/downloads/downloads_fixture.h"

namespace vd::test {
namespace {

TEST(UrlDecode, DecodesPercentAndPlusAndCutsAtACharacter) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    // Escapes that are malformed or cut short stay as typed, as in "%4", "%", "%zz" and "%4G". A
    // plus becomes a space. Output stops at 255 bytes, so 300 ASCII letters give 255.
    const Case cases[] = {
        {"%41%42+c%4", "AB c%4"},
        {"%", "%"},
        {"a%zz%4G", "a%zz%4G"},
        {"", ""},
        {"%E5%A4%9C%E6%9B%B2.mp3", "夜曲.mp3"},  // UTF-8 bytes
        {"%D2%B9%C7%FA.mp3", "夜曲.mp3"},        // GBK bytes, as the old server sends them
        {"夜%20曲", "夜 曲"},
        {std::string(300, 'a'), std::string(255, 'a')},
    };
    for (const Case& c : cases) EXPECT_EQ(downloads::urlDecode(c.text), c.decoded) << c.text;

    // 255 bytes counted in GBK: 127 two-byte characters fit, the 128th would be split.
    std::string wide;
    // 夜 takes two bytes in GBK and three in UTF-8. 127 of them take 254 GBK bytes, and a 128th
    // would need 256, so 127 remain, 381 UTF-8 bytes. With a leading "a" the count is exactly 255,
    // still 127 characters.
    for (int i = 0; i < 200; ++i) wide += "夜";
    std::string cut = downloads::urlDecode(wide);
    EXPECT_EQ(cut.size(), 127u * 3);
    EXPECT_EQ(downloads::urlDecode("a" + wide).size(), 1u + 127u * 3);
}

TEST(FileNameFromUrl, TakesTheLastPartOrTheTitleWithTheExtension) {
    struct Case {
        const char* url;
        const char* title;
        const char* name;
    };
    const std::string token = "&12,200,7";
    // With a title, the name is the title plus the extension of the last path part before the
    // token's "&". Without a title, it is the decoded last path part. An empty last part gives
    // index.html, or the bare title when there is one.
    const Case cases[] = {
        {"http://h/dj/abc.mp3&12,200,7", "夜曲", "夜曲.mp3"},
        {"http://h/dj/abc.mp3&12,200,7", "", "abc.mp3"},
        {"http://h/dj/", "", "index.html"},
        {"http://h/dj/", "夜曲", "夜曲"},
        {"http://h/dj/abc.mp3", "夜曲", "夜曲"},  // no "&": nothing before it
        {"http://h/dj/%E5%A4%9C%E6%9B%B2.mp3&12,200,7", "", "夜曲.mp3"},
        {"http://h/dj/x.中文歌曲&1", "t", "t歌曲"},  // four bytes, whole characters
        {"http://h/dj/a+b.mp3", "", "a b.mp3"},
    };
    for (const Case& c : cases) EXPECT_EQ(downloads::fileNameFromUrl(c.url, c.title, token), c.name) << c.url;
}

class Dialog : public DownloadsFixture {
protected:
    // Clearing the drive roots leaves no filesystem listed, so the disk-space check has nothing to
    // say of a good folder and does not block these tests.
    Dialog() {
        player->state().currentUser.update([&](UserRecord& u) {
            u.streamToken = "&12,200,7";
            u.downloadUrl = "http://127.0.0.1:6875/dj/abc.mp3&12,200,7";
        });
        module->infoCenter().setDriveRoots({});
    }
    downloads::NewDownloadDialog& handlers() { return module->dialog(); }
    void setTitle(const std::string& title) {
        player->state().currentUser.update([&](UserRecord& u) { u.nextDownloadTitle = title; });
    }
    // Shows the dialog as the purchase does and sets what the person then types.
    void show(const std::string& name = {}, const std::string& storage = {}) {
        // Hiding first makes every call a fresh show, even when the dialog is still visible from
        // the last one.
        dialog().hide();
        dialog().show();
        if (!name.empty()) dialog().编辑框_文件名称.setText(name);
        if (!storage.empty()) dialog().组合框_储存路径.setText(storage);
    }
    void click() { dialog().按钮_立即下载.click(); }
    std::string settings(const std::string& key) { return ini::readText(player->settingsFile(), "个人信息", key); }
};

TEST_F(Dialog, AShowTakesTheUrlFromTheClipboardOrTheUserAndNamesTheFile) {
    ui::setClipboardText("http://127.0.0.1:6875/dj/abc.mp3&12,200,7");
    setTitle("夜曲");
    show();
    EXPECT_EQ(dialog().编辑框_下载地址.text(), "http://127.0.0.1:6875/dj/abc.mp3&12,200,7");
    EXPECT_EQ(dialog().编辑框_文件名称.text(), "夜曲.mp3");
    EXPECT_EQ(dialog().标签_错误提示.text(), "");

    // The clipboard text is no URL, so the show falls back to the user's download URL and names
    // the file from its last part.
    setTitle("");
    ui::setClipboardText("some text");
    player->state().currentUser.update(
        [](UserRecord& u) { u.downloadUrl = "http://127.0.0.1:6875/dj/b.mp3&12,200,7"; });
    show();
    EXPECT_EQ(dialog().编辑框_下载地址.text(), "http://127.0.0.1:6875/dj/b.mp3&12,200,7") << "the user's URL";
    EXPECT_EQ(dialog().编辑框_文件名称.text(), "b.mp3");

    dialog().编辑框_下载地址.setText("HTTP://127.0.0.1/c.mp3");  // typed after the show: capitals are no scheme
    click();
    EXPECT_EQ(dialog().标签_错误提示.text(), "错误URL地址！");
    EXPECT_TRUE(tasks().empty());
    EXPECT_TRUE(dialog().visible());
}

// The screen is 1280x800 and the dialog 534x200, so the largest origin is 1280 - 534 = 746 and 800
// - 200 = 600. Negative coordinates are pulled to 0.
TEST_F(Dialog, AShowKeepsItsPlaceButAllOfItOnTheScreen) {
    desktop.setScreen({0, 0, 1280, 800});
    struct Case {
        ui::Point at, shown;
    };
    const Case cases[] = {
        {{300, 200}, {300, 200}},  // on the screen: stays
        {{900, 700}, {746, 600}},  // past the bottom right: pulled in
        {{-40, -10}, {0, 0}},      // past the top left
    };
    for (const Case& c : cases) {
        dialog().move(c.at.x, c.at.y);
        show();
        EXPECT_EQ(dialog().rect(), (ui::Rect{c.shown.x, c.shown.y, 534, 200})) << c.at.x << "," << c.at.y;
    }
}

TEST_F(Dialog, TheFirstShowWithNothingToTakeKeepsTheFormsTexts) {
    player->state().currentUser.update([](UserRecord& u) { u.downloadUrl.clear(); });
    show();
    EXPECT_EQ(dialog().编辑框_下载地址.text(), "http://");
    EXPECT_EQ(dialog().编辑框_文件名称.text(), "index.html");
    EXPECT_EQ(dialog().组合框_储存路径.text(), center.string() + "/");
    show();
    EXPECT_EQ(dialog().组合框_储存路径.items().size(), 2u) << "each show adds the player's folder again";

    player->state().currentUser.update([&](UserRecord& u) { u.downloadFolder = folder() + "music/"; });
    show();
    EXPECT_EQ(dialog().组合框_储存路径.text(), folder() + "music/");
}

// The click creates each missing level. The task's path and the box gain a trailing slash, but the
// settings keep the folder as typed. The next-download title is cleared and the dialog hides.
TEST_F(Dialog, TheClickMakesTheTaskInTheFoldersItCreates) {
    setTitle("夜曲");
    show("", folder() + "a/b/c");
    click();
    ASSERT_EQ(tasks().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(folder() + "a/b/c"));
    EXPECT_EQ(tasks()[0].保存路径, folder() + "a/b/c/");
    EXPECT_EQ(tasks()[0].文件名称, "夜曲.mp3");
    EXPECT_EQ(tasks()[0].下载地址, "http://127.0.0.1:6875/dj/abc.mp3&12,200,7");
    EXPECT_EQ(dialog().组合框_储存路径.text(), folder() + "a/b/c/");
    EXPECT_EQ(settings("目录"), folder() + "a/b/c") << "as it stood in the box";
    EXPECT_EQ(player->state().currentUser.get().nextDownloadTitle, "");
    EXPECT_FALSE(dialog().visible());
}

TEST_F(Dialog, TheClickChecksTheUrlAndTheNameAsTheyStandNow) {
    struct Case {
        const char* url;
        const char* name;
        const char* message;
    };
    // The URL must be non-empty and have an http, https or ftp scheme written with "://". The name
    // is rejected when blank, when it is a dot name, or when it holds a separator or control
    // character. The folder is saved to the settings even when the click is refused.
    const Case cases[] = {
        {"", "a.mp3", "请输入URL地址！"},
        {"ftp:/x", "a.mp3", "错误URL地址！"},
        {"http://h/a\nb", "a.mp3", "错误URL地址！"},
        {"http://h/a", "", "请输入文件名称！"},
        {"http://h/a", "   ", "请输入文件名称！"},
        {"http://h/a", "..", "非法文件名称！"},
        {"http://h/a", ".", "非法文件名称！"},
        {"http://h/a", "../x.mp3", "非法文件名称！"},
        {"http://h/a", "a\tb.mp3", "非法文件名称！"},
        {"http://h/a", "a\x7f.mp3", "非法文件名称！"},
    };
    for (const Case& c : cases) {
        show({}, folder());
        dialog().编辑框_下载地址.setText(c.url);
        dialog().编辑框_文件名称.setText(c.name);
        click();
        EXPECT_EQ(dialog().标签_错误提示.text(), c.message) << c.url << " " << c.name;
        EXPECT_TRUE(tasks().empty()) << c.url << " " << c.name;
        EXPECT_EQ(settings("目录"), folder()) << "written all the same";
    }
    for (const char* url : {"ftp://h/a.mp3", "https://h/a.mp3"}) {
        show("a.mp3", folder());
        dialog().编辑框_下载地址.setText(url);
        click();
        EXPECT_EQ(tasks().back().下载地址, url);
    }
}

TEST_F(Dialog, ASameNameFileIsReplacedOnlyWhenTheUserSaysSo) {
    struct Case {
        bool file;
        bool tmp;
        int answer;  // 1 确认, 2 取消
        bool created;
        std::vector<bool> left;  // the file, the ".tmp" file
    };
    // Answer 1 deletes the first same-name file found and makes the task; answer 2 leaves both
    // files and makes nothing. When both exist, only the plain file is looked at, so the ".tmp"
    // file survives.
    const Case cases[] = {
        {true, false, 1, true, {false, false}}, {true, false, 2, false, {true, false}},
        {false, true, 1, true, {false, false}}, {false, true, 2, false, {false, true}},
        {true, true, 1, true, {false, true}},  // only the first one found is looked at
    };
    for (const Case& c : cases) {
        // Each case gets its own name from its index, so files left by one case do not meet the
        // next.
        std::string name = "same" + std::to_string(&c - cases) + ".mp3";
        if (c.file) writeAll(folder() + name, "old");
        if (c.tmp) writeAll(folder() + name + ".tmp", "old");
        std::size_t before = tasks().size(), boxes = desktop.boxes().size();
        show(name, folder());
        desktop.answer(c.answer);
        click();
        ASSERT_EQ(desktop.boxes().size(), boxes + 1) << name;
        EXPECT_EQ(desktop.boxes().back().text, "存在同名文件，是否重新下载？");
        EXPECT_EQ(desktop.boxes().back().buttons, (std::vector<std::string>{"确认", "取消"}));
        EXPECT_EQ(tasks().size(), before + (c.created ? 1 : 0)) << name;
        EXPECT_EQ((std::vector<bool>{std::filesystem::exists(folder() + name),
                                     std::filesystem::exists(folder() + name + ".tmp")}),
                  c.left)
            << name;
    }

    // What cannot be deleted (here a folder with files in it) is reported.
    std::filesystem::create_directories(folder() + "busy.mp3/inside");
    show("busy.mp3", folder());
    desktop.answer(1);
    click();
    EXPECT_EQ(desktop.boxes().back().text, "覆盖同名文件失败，请检查！");
    EXPECT_EQ(desktop.boxes().back().title, "覆盖失败");
    // Three tasks: one from each confirmed case above; the refused overwrite adds none.
    EXPECT_EQ(tasks().size(), 3u);
    EXPECT_TRUE(dialog().visible());
}

TEST_F(Dialog, AFolderThatCannotHoldTheTaskStopsTheClickBeforeAnyFileIsTouched) {
    // Restores the current directory even when an assertion leaves the test early.
    struct Restore {
        std::filesystem::path folder = std::filesystem::current_path();
        ~Restore() { std::filesystem::current_path(folder); }
    } restore;
    // The player's own folder is the current directory; a file of the user's lies there.
    std::filesystem::current_path(dir.path());
    writeAll(folder() + "a.mp3", "the user's");
    writeAll(folder() + "plain", "a file where a folder level would go");
    module->infoCenter().setDriveRoots({dir.path()});
    struct Case {
        std::string folder;
        std::string label;
    };
    const Case cases[] = {
        {"", "输入路径！"},                        // the folder browser cancelled
        {"music/", "非法路径！"},                  // relative
        {folder() + "\U0001F3B5/", "非法路径！"},  // no GBK form: the list could not keep it
        {folder() + "plain/sub/", ""},             // a level that cannot be created: silently
    };
    for (const Case& c : cases) {
        std::size_t boxes = desktop.boxes().size();
        show("a.mp3", "x");
        dialog().组合框_储存路径.setText(c.folder);
        // Answering in advance means any same-name question would show up as an extra box.
        desktop.answer(1);  // 确认, were the same-name question asked
        click();
        EXPECT_EQ(desktop.boxes().size(), boxes) << c.folder << ": no question";
        EXPECT_TRUE(tasks().empty()) << c.folder;
        EXPECT_TRUE(dialog().visible()) << c.folder;
        if (!c.label.empty()) {
            EXPECT_EQ(dialog().标签_磁盘空间.text(), c.label) << c.folder;
        }
        EXPECT_EQ(readAll(folder() + "a.mp3"), "the user's") << c.folder;
    }
    EXPECT_FALSE(std::filesystem::exists(folder() + "\U0001F3B5"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder() + "plain"));
}

TEST_F(Dialog, TypingInTheFolderBoxChecksTheFolderAndAShowFocusesTheFileName) {
    module->infoCenter().setDriveRoots({dir.path()});
    int focus = dialog().编辑框_文件名称.focusRequests();
    show();
    EXPECT_EQ(dialog().编辑框_文件名称.focusRequests(), focus + 1);
    dialog().组合框_储存路径.userTyped("/elsewhere/");
    EXPECT_EQ(dialog().标签_磁盘空间.text(), "非法路径！");
    // Typed doubled slashes are collapsed, and the label then shows the disk space of the folder's
    // filesystem.
    dialog().组合框_储存路径.userTyped(dir.path() + "//music//");
    EXPECT_EQ(dialog().组合框_储存路径.text(), dir.path() + "/music/");
    EXPECT_TRUE(dialog().标签_磁盘空间.text().starts_with("磁盘总空间：")) << dialog().标签_磁盘空间.text();

    player->state().currentUser.update([](UserRecord& u) { u.downloadUrl.clear(); });
    ui::setClipboardText("no address");
    show();
    EXPECT_EQ(dialog().编辑框_文件名称.focusRequests(), focus + 1) << "no URL: the focus stays where it was";
}

TEST_F(Dialog, TheDiskLabelShowsTheFilesystemThatHoldsTheFolder) {
    module->infoCenter().setDriveRoots({dir.path()});
    ui::Label& label = dialog().标签_磁盘空间;
    struct Case {
        std::string path;
        std::string text;  // "space": the space text
    };
    // A folder not yet created still reports space, because only the filesystem holding it
    // matters. Paths outside the listed roots are rejected, as are relative paths and names
    // holding ? or :.
    const Case cases[] = {
        {"", "输入路径！"},
        {"/", "非法路径！"},
        {folder() + "music/", "space"},
        {folder() + "not/yet/there/", "space"},
        {"/elsewhere/music/", "非法路径！"},  // on no listed filesystem
        {folder() + "a?b/", "非法路径！"},
        {folder() + "a:b/", "非法路径！"},
        {"music/", "非法路径！"},
    };
    for (const Case& c : cases) {
        label.setText("信息提示");
        handlers().showDiskSpace(c.path, label);
        if (c.text == "space") {
            EXPECT_TRUE(label.text().starts_with("磁盘总空间：")) << c.path << ": " << label.text();
            EXPECT_NE(label.text().find("B        剩余空间："), std::string::npos) << label.text();
        } else {
            EXPECT_EQ(label.text(), c.text) << c.path;
        }
    }
    module->infoCenter().setDriveRoots({});
    label.setText("信息提示");
    handlers().showDiskSpace(folder(), label);
    EXPECT_EQ(label.text(), "信息提示") << "no filesystems listed: nothing to say of a good path";

    // A folder on no listed filesystem stops the click.
    module->infoCenter().setDriveRoots({dir.path()});
    show("a.mp3", "/elsewhere/");
    click();
    EXPECT_TRUE(tasks().empty());
}

// The browser's pick becomes the folder with a trailing slash, and cancelling empties the box.
// Selecting an item normalises slashes as typing does. Closing only hides the dialog, so it can be
// shown again.
TEST_F(Dialog, TheFolderBoxBrowserAndCloseBox) {
    module->infoCenter().setDriveRoots({dir.path()});
    show();
    desktop.answerPaths({dir.path()});
    dialog().按钮_更改目录.click();
    EXPECT_EQ(desktop.boxes().back().title, "保存文件");
    EXPECT_EQ(dialog().组合框_储存路径.text(), folder());
    EXPECT_TRUE(dialog().标签_磁盘空间.text().starts_with("磁盘总空间："));
    desktop.answerPaths({});
    dialog().按钮_更改目录.click();
    EXPECT_EQ(dialog().组合框_储存路径.text(), "") << "cancelled";

    dialog().组合框_储存路径.addItem(dir.path() + "//music//");
    dialog().组合框_储存路径.userSelected(static_cast<int>(dialog().组合框_储存路径.items().size()) - 1);
    EXPECT_EQ(dialog().组合框_储存路径.text(), dir.path() + "/music/");

    dialog().requestClose();
    EXPECT_FALSE(dialog().destroyed());
    EXPECT_FALSE(dialog().visible());
    dialog().show();
    dialog().按钮取消下载.click();
    EXPECT_FALSE(dialog().visible());
}

}  // namespace
}  // namespace vd::test
