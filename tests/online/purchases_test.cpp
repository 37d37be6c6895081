/*
 * Tests the song purchase flow. buyOrDownloadSong opens the download dialog at once for a song
 * already bought; otherwise it offers a purchase panel and sends a "买歌" request. The server's
 * reply updates the balance, the bought list and a tokenised download URL. A refusal leads to a
 * top-up panel whose pack buttons open a shop page through the shell opener. The fixture logs user
 * 42 in with 10 coins and song 7 bought, and swaps in an opener that only records URLs; its
 * destructor puts the real opener back.
 */
#include "online/catalogue/purchases.h"
#include "online/catalogue/song_cache.h"
#include "platform/shell/open.h"
#include "tests/online/online_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace vd::test {
namespace {

struct Purchases : OnlineFixture {
    Purchases() {
        player->state().loggedIn = true;
        player->state().currentUser.update([](UserRecord& u) {
            u.userId = "42";
            u.account = "dj阿明";
            u.coins = "10";
            u.boughtSongIds = {"7"};
        });
        // Returning true tells the caller the page was opened, so no fallback message box appears.
        shell::setOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~Purchases() override { shell::setOpener(nullptr); }

    // Builds a song from an id, a price and a URL under a fixed title, which is the name the
    // purchase panel shows.
    static SongRecord song(std::string id, std::string price, std::string url = "http://h/song.mp3") {
        return SongRecord{.f0 = std::move(id), .f3 = "夜色", .f8 = std::move(url), .f10 = std::move(price)};
    }
    online::Purchases& buy() { return online.purchases(); }
    std::vector<std::string> opened;
};

const std::regex kTokenUrl("http://h/song\\.mp3&\\d{1,3}(,\\d{1,3}){8,9}");

TEST_F(Purchases, TheOfferFollowsWhatIsBoughtAndWhatTheCoinsAllow) {
    // Bought already: the download dialog at once, with a fresh token, and no request.
    buy().buyOrDownloadSong(song("7", "8"));
    EXPECT_TRUE(windows->newDownloadWindow.visible());
    EXPECT_TRUE(std::regex_match(player->state().currentUser.get().downloadUrl, kTokenUrl));
    EXPECT_EQ(ui::clipboardText(), player->state().currentUser.get().downloadUrl);
    // No frame is sent because song 7 is already in the bought list.
    EXPECT_TRUE(link.frames().empty());
    windows->newDownloadWindow.hide();

    struct Case {
        const char* coins;
        const char* price;
        const char* rest;
        bool topUpLink;
    };
    // 10 coins against a price of 8 leave 2, and 8 against 8 leave 0; with 5 coins the rest field
    // shows a shortage text instead of a number, and the top-up link appears.
    const Case cases[] = {{"5", "8", "DJ币不足，请", true}, {"10", "8", "2", false}, {"8", "8", "0", false}};
    for (const Case& c : cases) {
        player->state().currentUser.update([&](UserRecord& u) { u.coins = c.coins; });
        buy().buyOrDownloadSong(song("9", c.price));
        EXPECT_TRUE(main().画板购买提示.visible()) << c.coins;
        EXPECT_EQ(main().透明标签购买名称.text(), "夜色");
        EXPECT_EQ(main().透明标签所需DJ币.text(), c.price);
        EXPECT_EQ(main().透明标签拥有DJ币.text(), c.coins);
        EXPECT_EQ(main().透明标签剩余DJ币.text(), c.rest) << c.coins;
        EXPECT_EQ(main().超级充值.visible(), c.topUpLink) << c.coins << ": the link goes again when the coins suffice";
    }
    EXPECT_TRUE(link.frames().empty()) << "offering sends nothing";
    // Confirming sends the song offered last, id 9, with user id 42.
    main().超级按钮确认购买.click();
    EXPECT_FALSE(main().画板购买提示.visible());
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"买歌", "42", "9"})}));

    link.clear();
    main().选择框不提示购买.click();  // confirmed without the panel from now on
    buy().buyOrDownloadSong(song("11", "3"));
    EXPECT_FALSE(main().画板购买提示.visible());
    EXPECT_EQ(link.frames(), (std::vector<FakeLink::Frame>{fieldsFrame({"买歌", "42", "11"})}));
}

TEST_F(Purchases, ASuccessfulPurchaseOpensTheDialogOnceWithTheSongsUrl) {
    // The song is put in the song cache first, so the dialog's URL comes from the cache.
    online.songCache().add(song("9", "8"));
    buy().buyOrDownloadSong(song("9", "8"));
    int shown = 0;
    windows->newDownloadWindow.onShown = [&] { ++shown; };
    // The reply carries the result, the new balance and the song id: 42 replaces 10, and id 9
    // joins the bought list after 7.
    link.replyText("买歌|成功|42|9");
    loop.pump();
    UserRecord user = player->state().currentUser.get();
    EXPECT_EQ(user.coins, "42");
    EXPECT_EQ(user.boughtSongIds, (std::vector<std::string>{"7", "9"}));
    EXPECT_EQ(info().透明成功金钱.text(), "42");
    EXPECT_EQ(main().标签注册信息.text(), "帐号：dj阿明    DJ币：42    当前等级：一级 平民")
        << "one balance everywhere";
    EXPECT_FALSE(main().画板购买提示.visible());
    EXPECT_TRUE(std::regex_match(user.downloadUrl, kTokenUrl)) << user.downloadUrl;
    // The stream token is everything after the song's address, starting at the ampersand.
    EXPECT_EQ(user.streamToken, user.downloadUrl.substr(std::string("http://h/song.mp3").size()));
    EXPECT_EQ(ui::clipboardText(), user.downloadUrl);
    EXPECT_EQ(shown, 1);

    // A song the cache never had: the offered record's own URL.
    windows->newDownloadWindow.hide();
    buy().buyOrDownloadSong(song("13", "1", "http://h/other.mp3"));
    link.replyText("买歌|成功|41|13");
    EXPECT_EQ(player->state().currentUser.get().downloadUrl.rfind("http://h/other.mp3&", 0), 0u);
    // No URL known at all: no dialog.
    windows->newDownloadWindow.hide();
    // Id 99 is neither cached nor the song offered last, so the balance still moves to 40 but no
    // dialog opens.
    link.replyText("买歌|成功|40|99");
    EXPECT_FALSE(windows->newDownloadWindow.visible());
    link.replyText("买歌|成功|39");  // too short: nothing changes
    EXPECT_EQ(player->state().currentUser.get().coins, "40");
}

TEST_F(Purchases, ARefusalOffersCoinsAndTheShopPageOfThePackChosen) {
    // The queued answer applies to the next message box; 2 is the second button, so the top-up
    // panel stays hidden.
    desktop.answer(2);  // 取消
    link.replyText("买歌|失败");
    EXPECT_EQ(desktop.boxes().back().text, "尊敬的 dj阿明 由于DJ币不足，无法完成购买,是否现在购买DJ币？？");
    EXPECT_EQ(desktop.boxes().back().buttons, (std::vector<std::string>{"确认", "取消"}));
    EXPECT_FALSE(main().画板充值.visible());
    desktop.answer(1);  // 确认
    main().画板购买提示.setVisible(true);
    // A different refusal text, answered with the first button, shows the top-up panel and hides
    // the purchase panel.
    link.replyText("买歌|余额不足");
    EXPECT_TRUE(main().画板充值.visible());
    EXPECT_FALSE(main().画板购买提示.visible());

    // Pressing with no pack chosen only asks for one.
    main().超级按钮充值.click();
    EXPECT_EQ(desktop.boxes().back().text, "请选择需要购买的数量，谢谢！");
    main().单选框10元.click();
    // The caption follows the chosen pack: 10 yuan buys 100 coins.
    EXPECT_EQ(main().超级按钮充值.caption(), "确认购买\r\n（100个DJ币，需10元）");
    main().单选框30元.click();
    EXPECT_FALSE(main().单选框10元.checked()) << "one pack at a time";
    main().超级按钮充值.click();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://shop.example.com/vedodor/coins-300"}));

    info().图形按钮1.click();  // the information centre's top-up button
    EXPECT_TRUE(main().画板充值.visible());
}

// A desktop without xdg-open: the real opener finds nothing on the PATH.
TEST_F(Purchases, AShopPageThatCannotBeOpenedIsGivenToTheUserToVisit) {
    // Clearing the test opener makes the real one run.
    shell::setOpener(nullptr);
    std::string emptyFolder = dir.file("no-openers");
    std::filesystem::create_directories(emptyFolder);
    // PATH is saved, as empty if unset, and restored right after the click so later code finds
    // programs again.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", emptyFolder.c_str(), 1);
    main().单选框1元.click();
    main().超级按钮充值.click();
    setenv("PATH", path.c_str(), 1);
    // Stops here so back() is never called on an empty list.
    ASSERT_FALSE(desktop.boxes().empty());
    EXPECT_EQ(desktop.boxes().back().text, "无法打开浏览器，请手动访问：https://shop.example.com/vedodor/coins-10");
}

}  // namespace
}  // namespace vd::test
