// The online client against the stand-in server over loopback: the real
// channel, the real frames, the server's own replies.
#include "common/settings.h"
#include "net/channel/session_table.h"
#include "net/server/server_table.h"
#include "net/transport/connection_table.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/online_module.h"
#include "online/session/channel_link.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/devserver_fixture.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/memory_store.h"

namespace vd::test {
namespace {

class AgainstServer : public PlayerFixture {
protected:
    static void SetUpTestSuite() { server = new DevServerProcess; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    AgainstServer() {
        EXPECT_TRUE(server->running()) << server->error() << server->log();
        net::initTcpClientModule();
        net::createChannelGlobals();
        net::initNetworkingModule();
        settings::set("server.port", std::to_string(server->tcpPort()));
        settings::set("server.web_port", std::to_string(server->webPort()));
        secret::setStore(&keyring);
        useRealThreads();
        bringUp();
    }
    ~AgainstServer() override {
        if (HasFailure()) {
            for (const auto& box : desktop.boxes()) std::cerr << "box shown: " << box.text << "\n";
            std::cerr << "server log:\n" << server->log() << "\n";
        }
        takeDown();
        secret::setStore(nullptr);
        settings::resetToDefaults();
    }

    // A player with its module and a fresh connection, started as far as the modules.
    void bringUp() {
        connected = false;
        link = std::make_unique<online::ChannelLink>();
        module = std::make_unique<online::OnlineModule>(*link);
        makePlayer({.modules = {module.get()}});
        player->bind();
        player->catalogue().setUp(windows->mainWindow);
    }
    void takeDown() {
        if (link) {
            link->disconnect();
            loop.pumpUntil([&] { return link->idle(); });  // a box a handler shows is answered
        }
        joinThreads();
        loop.pump();
        player.reset();
        module.reset();
        link.reset();
    }
    bool waitFor(const std::function<bool()>& done) { return loop.pumpUntil(done, std::chrono::seconds(20)); }
    // The module's start as the start-up runs it: true once the server is connected.
    bool connect() {
        module->started([this] { connected = true; });
        return waitFor([&] { return connected; });
    }
    ui::ListView& list(int k) { return *module->pages().listView(k); }
    MainWindow& main() { return windows->mainWindow; }
    void type(ui::EditBox& edit, const std::string& text) {
        edit.focusIn();
        edit.userTyped(text);
        edit.focusOut();
    }

    static DevServerProcess* server;
    secret::MemoryStore keyring;
    std::unique_ptr<online::ChannelLink> link;
    std::unique_ptr<online::OnlineModule> module;
    bool connected = false;  // the start-up went on: UI thread
};

DevServerProcess* AgainstServer::server = nullptr;

TEST_F(AgainstServer, TheStartRequestsBringTheFirstPagesAndALoginFillsTheAccount) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(waitFor([&] { return list(1).rowCount() == 14 && list(6).rowCount() > 0; }));
    EXPECT_TRUE(waitFor([&] { return player->catalogue().listPages.get()[1].lastPage > 1; })) << "总页数 came";

    type(main().编辑框帐号, "demo2014");
    type(main().编辑框密码, "demo123456");
    main().图形按钮登录.click();
    ASSERT_TRUE(waitFor([&] { return player->state().loggedIn.load() && main().编辑框帐号.enabled(); }));
    UserRecord user = player->state().currentUser.get();
    EXPECT_EQ(user.userId, "10001");
    EXPECT_EQ(main().标签注册信息.text(), "帐号：demo2014    DJ币：100    当前等级：七级 骑兵骑士");

    // A wrong password: refused, and the edits come back.
    takeDown();
    bringUp();
    ASSERT_TRUE(connect());
    type(main().编辑框帐号, "demo2014");
    type(main().编辑框密码, "wrong12345");
    main().图形按钮登录.click();
    ASSERT_TRUE(waitFor([&] { return !desktop.boxes().empty(); }));
    EXPECT_EQ(desktop.boxes().back().text, "登录失败，请检查用户名或密码是否输入正确！");
    EXPECT_FALSE(player->state().loggedIn.load());
}

TEST_F(AgainstServer, ARegisteredAccountLogsInByItselfAtTheNextStart) {
    ASSERT_TRUE(connect());
    std::string account = "新人" + std::to_string(::getpid() % 100000);
    type(main().编辑框注册帐号, account);
    type(main().编辑框注册密码, "fresh12345");
    type(main().编辑框注册密码2, "fresh12345");
    type(main().编辑框注册邮箱, "new@dj.cn");
    main().图形按钮注册.click();
    ASSERT_TRUE(waitFor([&] { return player->state().loggedIn.load(); }));
    EXPECT_EQ(desktop.boxes().back().text, "注册成功，感谢你对REzoz的支持！");
    EXPECT_EQ(player->state().currentUser.get().password, "fresh12345");

    // Remember it; the next start logs in when the server says "初始化".
    type(main().编辑框帐号, account);
    type(main().编辑框密码, "fresh12345");
    main().选择框自动登录.click();
    takeDown();
    bringUp();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(waitFor([&] { return player->state().loggedIn.load(); }));
    EXPECT_EQ(player->state().currentUser.get().account, account);
}

TEST_F(AgainstServer, SuggestionsAndSearchComeFromTheServer) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(waitFor([&] { return list(1).rowCount() == 14; }));
    main().编辑框搜索.focusIn();
    main().编辑框搜索.userTyped("最强");
    ASSERT_TRUE(waitFor([&] { return main().列表框显示搜索.count() > 0; }));
    EXPECT_EQ(main().列表框显示搜索.itemText(1).rfind("最强", 0), 0u);
    main().按钮搜索.click();
    ASSERT_TRUE(waitFor([&] { return windows->searchResultsWindow.列表框搜索.count() > 0; }));
    EXPECT_EQ(windows->searchResultsWindow.列表框搜索.itemText(1).find("最强"), 0u);
}

TEST_F(AgainstServer, AnAlbumIsCreatedASongUploadedIntoItAndListed) {
    settings::set("audio.driver", "dummy");
    player->audio().init();
    ASSERT_TRUE(connect());
    InfoCenterWindow& info = windows->infoCenterWindow;
    ASSERT_TRUE(waitFor([&] { return !player->state().albumChart.get().empty(); })) << "the chart came";
    type(main().编辑框帐号, "demo2014");
    type(main().编辑框密码, "demo123456");
    main().图形按钮登录.click();
    ASSERT_TRUE(waitFor([&] { return player->state().loggedIn.load() && main().编辑框帐号.enabled(); }));
    std::size_t owned = info.组合框专辑.items().size();

    // A cover and an avatar that the pickers hand over, then the album's texts.
    std::string cover = dir.file("cover.gif");
    std::string avatar = dir.file("avatar.png");
    writeAll(cover, std::string("GIF89a") + std::string(200, '\x01'));
    writeAll(avatar, std::string("\x89PNG") + std::string(100, '\x02'));
    desktop.answerPaths({cover});
    info.按钮打开封面.click();
    desktop.answerPaths({avatar});
    info.超级按钮头像.click();
    info.编辑框专辑名称.setText("夜色新专辑一号");
    info.编辑框专辑介绍.setText("这是一张新做的专辑");
    info.按钮创建专辑.click();
    ASSERT_TRUE(waitFor([&] { return info.组合框专辑.items().size() == owned + 1; })) << server->log();
    EXPECT_EQ(info.组合框专辑.items().back().text, "夜色新专辑一号");

    // Upload a short song into it; the server lists it under the album.
    std::string song = dir.file("新歌.wav");
    writeAll(song, sineWav(440, 1.0, 8000, 1));
    info.组合框专辑.userSelected(static_cast<int>(owned));
    info.超级按钮确定专辑.click();
    desktop.answerPaths({song});
    info.按钮打开上传地址.click();
    info.超级按钮确认上传.click();
    ASSERT_TRUE(waitFor([&] {
        auto& list = info.超级列表框音乐管理;
        for (int r = 1; r <= list.rowCount(); ++r)
            if (list.cellText(r, 3).find("新歌") != std::string::npos) return true;
        return false;
    })) << server->log();
    EXPECT_EQ(info.超级列表框上传.cellText(1, 3), "完成");
    player->audio().free();
}

TEST_F(AgainstServer, WithoutAServerThePlayerTellsAndEnds) {
    settings::set("server.port", "1");
    EXPECT_THROW(connect(), hooks::ProcessExit);
    EXPECT_FALSE(connected);
    EXPECT_EQ(desktop.boxes().back().text, "无法连接服务器，请检查网络是否正常");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].first, hooks::ExitKind::Orderly);
}

// A server that never answers the connect: the UI loop answers all the while,
// and the connect time-out ends the wait with the same message and end.
TEST_F(AgainstServer, AServerThatNeverAnswersTheConnectLeavesTheUiLoopAnswering) {
    UnansweringListener silent;
    ASSERT_TRUE(silent.full());
    settings::set("server.port", std::to_string(silent.port()));
    settings::set("net.connect_timeout_ms", "3000");
    module->started([this] { connected = true; });
    bool answered = false;
    ui::loop().post([&] { answered = true; });
    loop.pump();
    EXPECT_TRUE(answered) << "posted work ran while the connect waited";
    EXPECT_TRUE(desktop.boxes().empty());
    EXPECT_TRUE(exits.empty());

    EXPECT_THROW(waitFor([] { return false; }), hooks::ProcessExit);
    EXPECT_FALSE(connected);
    EXPECT_EQ(desktop.boxes().back().text, "无法连接服务器，请检查网络是否正常");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0], std::make_pair(hooks::ExitKind::Orderly, 0));
}

// A server that refuses every password check for an account after three
// refused ones within six seconds: short enough to wait for here.
class AgainstBoundedServer : public AgainstServer {
protected:
    static constexpr int kMostRefused = 3;
    static void SetUpTestSuite() {
        DevServerSetup setup;
        setup.settings = {{"devserver.max_failed_logins", std::to_string(kMostRefused)},
                          {"devserver.failed_login_window_seconds", "6"}};
        server = new DevServerProcess(setup);
    }
    // Clicks the login button and waits for its answer: the box it showed, or "" for a login.
    std::string logIn(const std::string& password) {
        const std::size_t boxes = desktop.boxes().size();
        type(main().编辑框密码, password);
        main().图形按钮登录.click();
        if (!waitFor([&] {
                return (desktop.boxes().size() > boxes || player->state().loggedIn.load()) &&
                       main().编辑框帐号.enabled();
            }))
            return "no answer";
        return desktop.boxes().size() > boxes ? desktop.boxes().back().text : "";
    }
};

TEST_F(AgainstBoundedServer, MistypedPasswordsBeyondTheBoundLeaveTheSessionServing) {
    ASSERT_TRUE(connect());
    ASSERT_TRUE(
        waitFor([&] { return list(1).rowCount() == 14 && player->catalogue().listPages.get()[1].lastPage > 1; }));
    type(main().编辑框帐号, "demo2014");
    for (int i = 0; i < kMostRefused + 2; ++i)
        EXPECT_EQ(logIn("wrong12345"), "登录失败，请检查用户名或密码是否输入正确！") << i;
    // While the bound holds the right password is refused the same way, not lost to a closed session.
    EXPECT_EQ(logIn("demo123456"), "登录失败，请检查用户名或密码是否输入正确！");
    EXPECT_FALSE(player->state().loggedIn.load());

    // The session still serves: the next catalogue page comes.
    main().选择夹副.userChose(1);
    const std::string firstSong = list(1).cellText(1, 1);
    main().图形按钮最新下一页.click();
    EXPECT_TRUE(waitFor([&] { return list(1).rowCount() == 14 && list(1).cellText(1, 1) != firstSong; }))
        << "page 2 came";

    // Once the window has passed, the right password logs in on the same session.
    std::string answer;
    for (int attempt = 0; attempt < 20; ++attempt) {
        loop.pumpUntil([] { return false; }, std::chrono::milliseconds(500));
        answer = logIn("demo123456");
        if (answer.empty() || answer == "no answer") break;
    }
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(player->state().loggedIn.load());
    EXPECT_EQ(player->state().currentUser.get().account, "demo2014");
}

}  // namespace
}  // namespace vd::test
