// The online client against the stand-in server over loopback: the real
// channel, the real frames, the server's own replies.
#include "common/settings.h"
#include "net/channel/session_table.h"
#include "net/server/server_table.h"
#include "net/transport/connection_table.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/online_module.h"
#include "online/session/channel_link.h"
#include "platform/secret/secret_store.h"
#include "tests/player/shell/player_fixture.h"
#include "tests/support/devserver_fixture.h"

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
        takeDown();
        secret::setStore(nullptr);
        settings::resetToDefaults();
    }

    // A player with its module and a fresh connection, started as far as the modules.
    void bringUp() {
        link = std::make_unique<online::ChannelLink>();
        module = std::make_unique<online::OnlineModule>(*link);
        makePlayer({.modules = {module.get()}});
        player->bind();
        player->catalogue.setUp(windows->mainWindow);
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
};

DevServerProcess* AgainstServer::server = nullptr;

TEST_F(AgainstServer, TheStartRequestsBringTheFirstPagesAndALoginFillsTheAccount) {
    module->started();
    ASSERT_TRUE(waitFor([&] { return list(1).rowCount() == 14 && list(6).rowCount() > 0; }));
    EXPECT_TRUE(waitFor([&] { return player->catalogue.listPages.get()[1].lastPage > 1; })) << "总页数 came";

    type(main().编辑框帐号, "demo2014");
    type(main().编辑框密码, "demo123456");
    main().图形按钮登录.click();
    ASSERT_TRUE(waitFor([&] { return player->state.loggedIn.load() == 1 && main().编辑框帐号.enabled(); }));
    UserRecord user = player->state.currentUser.get();
    EXPECT_EQ(user.userId, "10001");
    EXPECT_EQ(main().标签注册信息.text(), "帐号：demo2014    DJ币：100    当前等级：七级 骑兵骑士");

    // A wrong password: refused, and the edits come back.
    takeDown();
    bringUp();
    module->started();
    type(main().编辑框帐号, "demo2014");
    type(main().编辑框密码, "wrong12345");
    main().图形按钮登录.click();
    ASSERT_TRUE(waitFor([&] { return !desktop.boxes().empty(); }));
    EXPECT_EQ(desktop.boxes().back().text, "登录失败，请检查用户名或密码是否输入正确！");
    EXPECT_EQ(player->state.loggedIn.load(), 0);
}

TEST_F(AgainstServer, ARegisteredAccountLogsInByItselfAtTheNextStart) {
    module->started();
    std::string account = "新人" + std::to_string(::getpid() % 100000);
    type(main().编辑框注册帐号, account);
    type(main().编辑框注册密码, "fresh12345");
    type(main().编辑框注册密码2, "fresh12345");
    type(main().编辑框注册邮箱, "new@dj.cn");
    main().图形按钮注册.click();
    ASSERT_TRUE(waitFor([&] { return player->state.loggedIn.load() == 1; }));
    EXPECT_EQ(desktop.boxes().back().text, "注册成功，感谢你对REzoz的支持！");
    EXPECT_EQ(player->state.currentUser.get().password, "fresh12345");

    // Remember it; the next start logs in when the server says "初始化".
    type(main().编辑框帐号, account);
    type(main().编辑框密码, "fresh12345");
    main().选择框自动登录.click();
    takeDown();
    bringUp();
    module->started();
    ASSERT_TRUE(waitFor([&] { return player->state.loggedIn.load() == 1; }));
    EXPECT_EQ(player->state.currentUser.get().account, account);
}

TEST_F(AgainstServer, SuggestionsAndSearchComeFromTheServer) {
    module->started();
    ASSERT_TRUE(waitFor([&] { return list(1).rowCount() == 14; }));
    main().编辑框搜索.focusIn();
    main().编辑框搜索.userTyped("最强");
    ASSERT_TRUE(waitFor([&] { return main().列表框显示搜索.count() > 0; }));
    EXPECT_EQ(main().列表框显示搜索.itemText(1).rfind("最强", 0), 0u);
    main().按钮搜索.click();
    ASSERT_TRUE(waitFor([&] { return windows->searchResultsWindow.列表框搜索.count() > 0; }));
    EXPECT_EQ(windows->searchResultsWindow.列表框搜索.itemText(1).find("最强"), 0u);
}

TEST_F(AgainstServer, WithoutAServerThePlayerTellsAndEnds) {
    settings::set("server.port", "1");
    EXPECT_THROW(module->started(), hooks::ProcessExit);
    EXPECT_EQ(desktop.boxes().back().text, "无法连接服务器，请检查网络是否正常");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].first, hooks::ExitKind::Orderly);
}

}  // namespace
}  // namespace vd::test
