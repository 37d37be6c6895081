/*
 * Tests the online account panel: the checks made before a login or registration is sent, the hint
 * texts in the edit boxes, what a successful login reply fills in, and how the remembered password
 * moves between the keyring and the settings file. The fixture's FakeLink records each frame sent
 * and plays server replies through replyText; keyring work is queued on spawned tasks, which run
 * only when a test calls keyringAnswers, so the order of keyring answers against replies can be
 * controlled. makePlayer, bindAgain and connect together imitate a fresh start of the program with
 * the same settings file and keyring.
 */
#include "common/ini.h"
#include "platform/ui/loop.h"
#include "tests/online/online_fixture.h"

#include <atomic>
#include <thread>

namespace vd::test {
namespace {

// ran marks how many spawned tasks have already been run, so each keyringAnswers call runs only
// the ones queued since the last call.
struct Account : OnlineFixture {
    // Lets the keyring's worker answer what it was asked since the last time.
    void keyringAnswers() {
        std::size_t from = ran;
        runSpawned(from);
        ran = spawned.size();
    }
    // Set when the fixture is built, so tasks queued before then are not counted as new.
    std::size_t ran = spawned.size();
};

// A successful login reply split on '|': kind and result, then user id 42, account, coins 300,
// online hours 12.5, two time fields, and the bought song ids 7, 9 and 11 checked below.
const std::string kLogin = "登录|成功|42|dj阿明|300|12.5|2026-12-01 20:00|2026-01-02|7,9,11";

TEST_F(Account, TheLoginPanelChecksWhatIsTypedBeforeSending) {
    struct Case {
        const char* account;
        const char* password;
        const char* box;
    };
    // Rejected cases: empty fields, passwords with a space, '+' or '-', an account of 4 or 17
    // ASCII letters, and a password of 5 digits; each shows a box and sends nothing.
    const Case cases[] = {
        {"", "", "请输入正确的用户名或密码！"},  // the hints themselves are no credentials
        {"dj阿明", "pass word", "请输入正确的用户名或密码！"},
        {"dj阿明", "pass+word", "请输入正确的用户名或密码！"},
        {"dj阿明", "pass-word", "请输入正确的用户名或密码！"},
        {"abcd", "secret12", "帐号请输入：3~6个中文、数字 或 6~12个英文、数字！"},
        {"abcdefghijklmnopq", "secret12", "帐号请输入：3~6个中文、数字 或 6~12个英文、数字！"},
        {"夜色霓", "12345", "密码请输入：6~12个英文、数字！"},
    };
    for (const Case& c : cases) {
        // Each case starts from the hint texts, bound again as the form shows them.
        main().编辑框帐号.setText(std::string("请输入帐号"));
        main().编辑框密码.setText(std::string("请输入密码"));
        online.account().bind();  // the hints as the form shows them
        // Empty fields are not typed, so the hint stays as the box's text.
        if (*c.account) type(main().编辑框帐号, c.account);
        if (*c.password) type(main().编辑框密码, c.password);
        main().图形按钮登录.click();
        EXPECT_EQ(lastBox(), c.box) << c.account << " / " << c.password;
        EXPECT_TRUE(link.frames().empty()) << c.account;
    }

    type(main().编辑框帐号, "夜色霓");  // 3 Chinese characters: 6 bytes
    type(main().编辑框密码, "secret12");
    main().编辑框密码.key(13);  // Enter in the password box
    // The login frame carries the command, the account and the password.
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"登录", "夜色霓", "secret12"})}));
    EXPECT_FALSE(main().编辑框帐号.enabled()) << "disabled until the reply";
    // The password is stored in the current user as soon as the login is sent, before any reply.
    EXPECT_EQ(player->state().currentUser.get().password, "secret12");
    EXPECT_TRUE(main().编辑框密码.password()) << "what is typed is masked";

    // With sends off the send fails, so the user gets a box and both edit boxes are enabled again.
    link.sends = false;  // no connection: the user is told and may try again
    main().图形按钮登录.click();
    EXPECT_EQ(lastBox(), "登录失败，请检查网络链接是否正常！");
    EXPECT_TRUE(main().编辑框帐号.enabled());
    EXPECT_TRUE(main().编辑框密码.enabled());
}

TEST_F(Account, HintsComeAndGoWithTheFocusAndStayReadable) {
    ui::EditBox& password = main().编辑框密码;
    EXPECT_EQ(password.text(), "请输入密码");
    EXPECT_FALSE(password.password()) << "the hint is shown in clear";
    // The hint is drawn in grey 0xC0C0C0; on focus it is cleared, masked and drawn in the skin's
    // text colour.
    EXPECT_EQ(password.colour(), 0xC0C0C0u);
    password.focusIn();
    EXPECT_EQ(password.text(), "");
    EXPECT_TRUE(password.password());
    EXPECT_EQ(password.colour(), ui::kSkinTextColour);
    password.focusOut();
    // Leaving the box while it is empty brings the hint back, shown in clear.
    EXPECT_EQ(password.text(), "请输入密码");
    EXPECT_FALSE(password.password());
}

TEST_F(Account, RegistrationChecksInOrderAndTheNewPasswordBecomesTheAccounts) {
    struct Case {
        const char* account;
        const char* password;
        const char* confirm;
        const char* mail;
        const char* box;
    };
    // Checks run in a fixed order, so each case fails at exactly one step: account characters,
    // account length, password characters, password length, mail characters, password match, mail
    // format; an empty mail fails at the mail-characters step.
    const Case cases[] = {
        {"dj 阿明", "secret12", "secret12", "a@b.c", "帐号请不要输入特殊字符"},
        {"夜色", "secret12", "secret12", "a@b.c", "帐号请输入：3~8个中文、数字 或 6~16个英文、数字！"},
        {"夜色霓虹", "secret;12", "secret;12", "a@b.c", "密码请不要输入特殊字符"},
        {"夜色霓虹", "12345", "12345", "a@b.c", "密码请输入：6~16个英文、数字！"},
        {"夜色霓虹", "secret12", "secret12", "a b@c.d", "邮箱请不要输入特殊字符"},
        {"夜色霓虹", "secret12", "secret13", "a@b.c", "密码 与 确认密码 不一致"},
        {"夜色霓虹", "secret12", "secret12", "ab.c", "邮箱格式不正确"},
        {"夜色霓虹", "secret12", "secret12", "", "邮箱请不要输入特殊字符"},
    };
    for (const Case& c : cases) {
        for (auto [edit, text] : {std::pair{&main().编辑框注册帐号, c.account},
                                  {&main().编辑框注册密码, c.password},
                                  {&main().编辑框注册密码2, c.confirm},
                                  {&main().编辑框注册邮箱, c.mail}}) {
            // focusIn clears the hint before typing and focusOut restores it for an empty box, as
            // a user's typing would.
            edit->focusIn();
            edit->userTyped(text);
            edit->focusOut();
        }
        main().图形按钮注册.click();
        EXPECT_EQ(lastBox(), c.box) << c.account << " " << c.password << " " << c.mail;
    }
    EXPECT_TRUE(link.frames().empty());

    // After the loop the boxes still hold the last case, whose mail was empty; only the mail and
    // the confirmation are typed again.
    type(main().编辑框注册邮箱, "dj.ming@mail");  // "." before "@" passes: only both are needed
    type(main().编辑框注册密码2, "secret12");
    main().图形按钮注册.click();
    EXPECT_EQ(link.frames(),
              (std::vector<FakeLink::Frame>{fieldsFrame({"注册", "夜色霓虹", "secret12", "dj.ming@mail"})}));

    // The last field is empty, so the user has no bought songs.
    link.replyText("注册|成功|43|夜色霓虹|0|0|2026-12-12 12:00|2026-12-12|");
    EXPECT_EQ(desktop.boxes().back().text, "注册成功，感谢你对REzoz的支持！");
    EXPECT_TRUE(player->state().loggedIn.load());
    UserRecord user = player->state().currentUser.get();
    EXPECT_EQ(user.account, "夜色霓虹");
    EXPECT_EQ(user.password, "secret12") << "the password just registered";
    EXPECT_TRUE(user.boughtSongIds.empty());
}

// The UI thread sends registrations while the connection's worker handles their replies.
TEST_F(Account, ARegistrationSentWhileAReplyIsHandledIsNoRace) {
    type(main().编辑框注册帐号, "夜色霓虹");
    type(main().编辑框注册邮箱, "a@b.c");
    std::atomic<bool> done{false};
    // The worker replies 20 times while the UI thread keeps sending registrations, so both threads
    // write the current user at the same time.
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) link.replyText("注册|成功|43|夜色霓虹|0|0|2026-12-12 12:00|2026-12-12|");
        done = true;
    });
    for (int i = 0; !done.load(); ++i) {
        // i % 2 alternates between secret10 and secret11.
        std::string password = "secret" + std::to_string(10 + i % 2);
        type(main().编辑框注册密码, password);
        type(main().编辑框注册密码2, password);
        main().图形按钮注册.click();
        loop.pump();  // the worker's boxes are answered
    }
    worker.join();
    std::string password = player->state().currentUser.get().password;
    // Whichever write came last, the stored password is one of the two whole values.
    EXPECT_TRUE(password == "secret10" || password == "secret11") << password;
}

TEST_F(Account, ASuccessfulLoginFillsThePanelsAndTheOwnAlbums) {
    auto album = [](std::string key, std::string owner, std::string name) {
        AlbumRecord a;
        a.key = std::move(key);
        a.owner = std::move(owner);
        a.name = std::move(name);
        return a;
    };
    // Four albums in the chart, three owned by the account, with keys 5, 9 and 11.
    player->state().albumChart.set({album("5", "dj阿明", "我的一"), album("6", "别人", "别人的"),
                                    album("9", "dj阿明", "我的二"), album("11", "dj阿明", "我的三")});
    // A leftover item from an earlier login must not stay in the list.
    info().组合框专辑.addItem("留下的", 1);  // from an earlier login: not listed twice
    std::uint64_t before = clock.elapsedMs();
    link.replyText(kLogin);

    EXPECT_TRUE(player->state().loggedIn.load());
    UserRecord user = player->state().currentUser.get();
    EXPECT_EQ(user.userId, "42");
    EXPECT_EQ(user.coins, "300");
    EXPECT_EQ(user.onlineHours, "12.5");
    EXPECT_EQ(user.boughtSongIds, (std::vector<std::string>{"7", "9", "11"}));
    // The level follows the 12.5 online hours from the reply.
    EXPECT_EQ(main().标签注册信息.text(), "帐号：dj阿明    DJ币：300    当前等级：七级 骑兵骑士");
    EXPECT_FALSE(main().标签登录.visible());
    EXPECT_FALSE(main().标签注册.visible());
    EXPECT_EQ(info().透明成功帐号.text(), "欢迎您：dj阿明");
    EXPECT_EQ(info().透明成功等级.text(), "七级 骑兵骑士");
    // Three own albums are counted, and the combo box lists only them.
    EXPECT_EQ(info().透明成功专辑.text(), "3");
    EXPECT_TRUE(info().标签限制.visible());
    auto items = info().组合框专辑.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (ui::ComboItem{"我的一", 5}));
    EXPECT_EQ(info().组合框专辑.selection(), 0);
    // After login the client asks for the album list of the selected album, key 5, and for the
    // user's own albums.
    EXPECT_EQ(link.frames(),
              (std::vector<FakeLink::Frame>{fieldsFrame({"某专辑列表", "5"}), fieldsFrame({"用户专辑", "dj阿明"})}));
    EXPECT_FALSE(info().visible()) << "shown for a second, then hidden";
    // The fake clock shows the info panel stayed up exactly 1000 ms before it was hidden.
    EXPECT_EQ(clock.elapsedMs() - before, 1000u);
    EXPECT_EQ(info().画板全头像.tip(), "您现在等级为：七级 骑兵骑士，总在线时间达 14 小时即可到：八级 圣殿骑士");
    // One badge on the board: beside it the board stays white, with no slice of a second one.
    EXPECT_EQ(info().画板全头像.pixel(info().画板全头像.width() - 1, 60), ui::rgb(255, 255, 255));

    link.clear();
    player->state().albumChart.set({});
    // With an empty chart no album is owned, so no request is sent and the count is 0.
    link.replyText(kLogin);  // no own album: nothing asked for
    EXPECT_TRUE(link.frames().empty());
    EXPECT_EQ(info().透明成功专辑.text(), "0");
}

TEST_F(Account, ThePasswordIsRememberedInTheKeyringNeverInTheSettingsFile) {
    main().选择框自动登录.click();  // ticked while the hints show: nothing is saved
    keyringAnswers();
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "帐号"), "");
    main().选择框自动登录.click();  // unticked

    type(main().编辑框帐号, "dj阿明");
    type(main().编辑框密码, "secret12");
    main().选择框自动登录.click();
    // The automatic flag is written only after the keyring confirms it kept the password.
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "自动"), "") << "saved once the keyring has kept it";
    keyringAnswers();
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "帐号"), "dj阿明");
    // The account and flag go to the file; the password goes only to the keyring.
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "密码"), "");
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "自动"), "1");
    EXPECT_EQ(keyring.password("dj阿明"), "secret12");

    // The next start: the saved login fills the panel and logs in when the server says "初始化",
    // even when that comes before the keyring has answered.
    makePlayer({.modules = {&online}});
    bindAgain();
    connect();
    link.clear();
    link.replyText("初始化");
    // The initial reply arrives before the keyring has answered, so the password is not known and
    // no login is sent.
    EXPECT_TRUE(link.frames().empty()) << "the password is not known yet";
    keyringAnswers();
    EXPECT_TRUE(main().选择框自动登录.enabled()) << "a keyring is there";
    EXPECT_EQ(main().编辑框帐号.text(), "dj阿明");
    EXPECT_EQ(main().编辑框密码.text(), "secret12");
    EXPECT_TRUE(main().编辑框密码.password());
    // Once the keyring answers, the panel is filled and the pending login is sent.
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"登录", "dj阿明", "secret12"})}));
    link.clear();
    // A second initial reply sends the same login again.
    link.replyText("初始化");  // once more: once more
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"登录", "dj阿明", "secret12"})}));
}

// What the user types while the keyring is slow to answer is not replaced by the saved login.
TEST_F(Account, TypingBeforeTheKeyringAnswersKeepsWhatWasTyped) {
    keyring.save("dj阿明", "secret12");
    ini::writeText(settingsFile(), "个人信息", "帐号", "dj阿明");
    ini::writeText(settingsFile(), "个人信息", "自动", "1");
    makePlayer({.modules = {&online}});
    bindAgain();
    connect();
    link.clear();
    link.replyText("初始化");
    // The user types before the keyring answers.
    type(main().编辑框帐号, "dj小李");
    type(main().编辑框密码, "other999");
    keyringAnswers();
    // The saved login arrives later but does not overwrite the typed fields or send a login.
    EXPECT_EQ(main().编辑框帐号.text(), "dj小李");
    EXPECT_EQ(main().编辑框密码.text(), "other999");
    EXPECT_TRUE(link.frames().empty()) << "no login behind the user's back";
    EXPECT_NE(player->state().currentUser.get().password, "secret12");
}

// A keyring may take seconds to answer: the UI thread never asks it.
TEST_F(Account, TheKeyringIsNeverAskedOnTheUiThread) {
    // Wraps an in-memory store and counts every call, and separately the calls made on the UI
    // thread.
    struct Watched final : secret::Store {
        secret::MemoryStore inner;
        std::atomic<int> calls{0}, onUi{0};
        void note() {
            ++calls;
            if (ui::loop().isUiThread()) ++onUi;
        }
        bool reachable() override { return note(), inner.reachable(); }
        std::optional<std::string> password(const std::string& a) override { return note(), inner.password(a); }
        bool save(const std::string& a, const std::string& p) override { return note(), inner.save(a, p); }
        void forget(const std::string& a) override { note(), inner.forget(a); }
    } watched;
    // Installed for this test only; the fixture's keyring is put back at the end.
    secret::setStore(&watched);
    type(main().编辑框帐号, "dj阿明");
    type(main().编辑框密码, "secret12");
    main().选择框自动登录.click();
    keyringAnswers();
    online.account().loadSavedLogin();
    keyringAnswers();
    main().选择框自动登录.click();
    link.replyText("登录|失败");
    keyringAnswers();
    // The steps above make at least five keyring calls, and none of them may run on the UI thread.
    EXPECT_GE(watched.calls.load(), 5);
    EXPECT_EQ(watched.onUi.load(), 0);
    secret::setStore(&keyring);
}

TEST_F(Account, WithoutTheAutomaticFlagInitialisingSendsNothing) {
    keyring.save("dj阿明", "secret12");
    ini::writeText(settingsFile(), "个人信息", "帐号", "dj阿明");
    // Each flag value other than "1" still fills the panel but sends no login on the initial
    // reply.
    for (const char* flag : {"", "0", "2"}) {
        ini::writeText(settingsFile(), "个人信息", "自动", flag);
        makePlayer({.modules = {&online}});
        bindAgain();
        connect();
        keyringAnswers();
        EXPECT_EQ(main().编辑框密码.text(), "secret12") << "the panel is filled all the same";
        link.clear();
        link.replyText("初始化");
        EXPECT_TRUE(link.frames().empty()) << "\"" << flag << "\"";
    }
}

TEST_F(Account, UntickingOrARefusedLoginForgetsThePassword) {
    type(main().编辑框帐号, "dj阿明");
    type(main().编辑框密码, "secret12");
    main().选择框自动登录.click();
    // Unticking before the keyring answered means the password is not kept and no automatic login
    // is saved.
    main().选择框自动登录.click();  // unticked before the keyring answered
    keyringAnswers();
    EXPECT_EQ(keyring.password("dj阿明"), std::nullopt);
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "自动"), "") << "no automatic login was saved";

    main().选择框自动登录.click();
    keyringAnswers();
    ASSERT_EQ(keyring.password("dj阿明"), "secret12");
    main().图形按钮登录.click();
    // A refused login makes the keyring forget the password and clears the automatic flag.
    link.replyText("登录|失败");
    keyringAnswers();
    EXPECT_EQ(keyring.password("dj阿明"), std::nullopt);
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "自动"), "");
}

TEST_F(Account, APlainPasswordInTheSettingsMovesToTheKeyringAndWithoutOneTheBoxIsNotOffered) {
    ini::writeText(settingsFile(), "个人信息", "帐号", "dj阿明");
    ini::writeText(settingsFile(), "个人信息", "密码", "old-plain");
    ini::writeText(settingsFile(), "个人信息", "自动", "1");
    online.account().loadSavedLogin();
    keyringAnswers();
    // The password moves from the file to the keyring and is removed from the file.
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "密码"), "") << "no password stays in the file";
    EXPECT_EQ(keyring.password("dj阿明"), "old-plain");
    EXPECT_EQ(player->state().currentUser.get().password, "old-plain");

    // A store that reports itself unreachable: no keyring is there.
    secret::MemoryStore none(false);
    secret::setStore(&none);
    makePlayer({.modules = {&online}});
    bindAgain();
    ini::writeText(settingsFile(), "个人信息", "自动", "");
    ini::writeText(settingsFile(), "个人信息", "帐号", "");
    online.account().loadSavedLogin();
    keyringAnswers();
    EXPECT_FALSE(main().选择框自动登录.enabled()) << "no keyring: no automatic login offered";

    type(main().编辑框帐号, "dj阿明");
    type(main().编辑框密码, "secret12");
    main().选择框自动登录.click();  // ticked all the same: the user is told
    keyringAnswers();
    // Ticking without a keyring shows a box, unticks the box again, and saves nothing to the file.
    EXPECT_EQ(lastBox(), "密码无法保存到系统钥匙环，不能自动登录。");
    EXPECT_FALSE(main().选择框自动登录.checked());
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "帐号"), "") << "nothing half saved";
    EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "自动"), "");
    secret::setStore(&keyring);
}

// An older version left the password in the file. A keyring that keeps it takes
// it from there; without one, or with one that refuses it, the file keeps it and
// every later start fills the panel in and logs in as the first did.
TEST_F(Account, AnOlderPlainPasswordLeavesTheFileOnlyOnceAKeyringKeptIt) {
    // Reachable, but it never keeps a password and never finds one.
    struct Refusing final : secret::Store {
        bool reachable() override { return true; }
        std::optional<std::string> password(const std::string&) override { return std::nullopt; }
        bool save(const std::string&, const std::string&) override { return false; }
        void forget(const std::string&) override {}
    };
    struct Case {
        const char* keyringKind;
        secret::Store* store;
        bool keeps;
    };
    secret::MemoryStore absent(false);
    Refusing refusing;
    // Only the keyring that keeps the password lets the file drop it.
    const Case cases[] = {{"keeps it", &keyring, true}, {"absent", &absent, false}, {"refuses", &refusing, false}};
    const std::vector<FakeLink::Frame> login{fieldsFrame({"登录", "dj阿明", "old-plain"})};
    for (const Case& c : cases) {
        secret::setStore(c.store);
        ini::writeText(settingsFile(), "个人信息", "帐号", "dj阿明");
        ini::writeText(settingsFile(), "个人信息", "密码", "old-plain");
        ini::writeText(settingsFile(), "个人信息", "自动", "1");
        // Two starts each: without a keyring that keeps it, the second start still finds the
        // password in the file and logs in the same way.
        for (int start = 1; start <= 2; ++start) {
            makePlayer({.modules = {&online}});
            bindAgain();
            connect();
            keyringAnswers();
            link.clear();
            link.replyText("初始化");
            keyringAnswers();
            EXPECT_EQ(link.frames(), login) << c.keyringKind << ", start " << start;
            EXPECT_EQ(main().编辑框帐号.text(), "dj阿明") << c.keyringKind << ", start " << start;
            EXPECT_EQ(main().编辑框密码.text(), "old-plain") << c.keyringKind << ", start " << start;
            // The file's password is cleared only when the keyring kept it.
            EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "密码"), c.keeps ? "" : "old-plain")
                << c.keyringKind << ", start " << start << ": the file lets it go only once it is kept";
            EXPECT_EQ(ini::readText(settingsFile(), "个人信息", "自动"), "1") << c.keyringKind;
        }
        if (c.keeps) EXPECT_EQ(keyring.password("dj阿明"), "old-plain");
    }
    secret::setStore(&keyring);
}

}  // namespace
}  // namespace vd::test
