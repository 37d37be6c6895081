/*
 * Runs song buying and the coin top-up on the main window's panels. buyOrDownloadSong sends a song
 * already bought straight to openDownloadDialog. Any other song is stored in pending_ and its id
 * in the user's pendingPurchaseId, then "买歌" is either sent at once or the purchase panel is
 * shown, and its confirm button sends it. The "买歌" reply either offers a top-up or records the new
 * balance and bought id and opens the download dialog. The top-up panel's radio buttons pick a
 * coin pack, and the pack's setting names the page openCoinShop opens.
 */
#include "online/catalogue/purchases.h"

#include "common/byte_cipher.h"
#include "common/settings.h"
#include "common/text.h"
#include "online/account/user_level.h"
#include "online/catalogue/song_cache.h"
#include "online/session/server_session.h"
#include "platform/shell/open.h"
#include "platform/ui/desktop.h"
#include "player/artwork.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <algorithm>

namespace vd::online {
namespace {

// A coin pack pairs the setting key holding its shop page address with the caption the top-up
// button shows while its radio button is checked; index 0, 1 and 2 match the radios 1元, 10元 and
// 30元.
struct CoinPack {
    const char* setting;
    const char* caption;
};
const CoinPack kPacks[] = {
    {"shop.page_10", "确认购买\r\n（10个DJ币，需1元）"},
    {"shop.page_100", "确认购买\r\n（100个DJ币，需10元）"},
    {"shop.page_300", "确认购买\r\n（300个DJ币，需30元）"},
};

}  // namespace

Purchases::Purchases(PlayerCore& player, ServerSession& session, SongCache& cache)
    : player_(player), session_(session), cache_(cache) {}

void Purchases::bind() {
    MainWindow& main = player_.windows().mainWindow;
    main.画板购买提示.setBackground(artwork::purchasePanel());
    main.画板购买提示.clear();
    main.画板充值.setBackground(artwork::topUpPanel());
    main.画板充值.clear();
    main.超级按钮确认购买.onClick = [this] { sendPurchaseRequest(); };
    main.超级按钮关闭1.onClick = [&main] { main.画板购买提示.setVisible(false); };
    main.超级充值.onClick = [this] { showTopUpPanel(); };
    main.超级按钮充值.onClick = [this] { openCoinShop(); };
    main.超级按钮关闭2.onClick = [&main] { main.画板充值.setVisible(false); };
    ui::RadioButton* radios[] = {&main.单选框1元, &main.单选框10元, &main.单选框30元};
    for (int i = 0; i < 3; ++i) {
        // The three radios act as one group by hand: clicking radio i unchecks the other two and
        // puts pack i's caption on the top-up button. The pointer array is captured by value, so
        // each lambda keeps its own copy after bind returns.
        radios[i]->onClick = [&main, radios, i] {
            for (int j = 0; j < 3; ++j)
                if (j != i) radios[j]->setChecked(false);
            main.超级按钮充值.setCaption(kPacks[i].caption);
        };
    }
}

void Purchases::addReplyHandlers() {
    session_.dispatch().onText("买歌", [this](const TextReply& r) {
        // Any reply whose second field is not "成功" is treated as a shortfall and offers a top-up;
        // a success with fewer than four fields changes nothing.
        if (r.field(2) != "成功") {
            offerTopUp();
            return;
        }
        if (r.count() >= 4) applyPurchaseSuccess(r.field(3), r.field(4));
    });
}

bool Purchases::isSongBought(const std::string& songId) const {
    return player_.state().currentUser.read([&](const UserRecord& u) {
        return std::find(u.boughtSongIds.begin(), u.boughtSongIds.end(), songId) != u.boughtSongIds.end();
    });
}

void Purchases::buyOrDownloadSong(const SongRecord& song) {
    MainWindow& main = player_.windows().mainWindow;
    if (isSongBought(song.id())) {
        openDownloadDialog(song.url());
        return;
    }
    // Both are stored before either path: sendPurchaseRequest reads only the id from the user
    // record, and applyPurchaseSuccess falls back on pending_ for the URL.
    pending_.set(song);
    player_.state().currentUser.update([&](UserRecord& u) { u.pendingPurchaseId = song.id(); });
    // With the box checked the request goes out without the balance check below; the server's
    // reply decides.
    if (main.选择框不提示购买.checked()) {
        sendPurchaseRequest();
        return;
    }
    std::string coins = player_.state().currentUser.get().coins;
    main.透明标签购买名称.setText(song.title());
    main.透明标签所需DJ币.setText(song.price());
    main.透明标签拥有DJ币.setText(coins);
    // Example: 5 coins and a price of 8 give rest -3, so the label shows the shortfall text and
    // the top-up link appears; 12 coins give "4" and hide the link.
    long long rest = parseInteger(coins) - parseInteger(song.price());
    // The top-up link belongs to a shortfall only.
    main.透明标签剩余DJ币.setText(rest < 0 ? "DJ币不足，请" : std::to_string(rest));
    main.超级充值.setVisible(rest < 0);
    main.画板购买提示.setVisible(true);
}

void Purchases::sendPurchaseRequest() {
    player_.windows().mainWindow.画板购买提示.setVisible(false);
    UserRecord user = player_.state().currentUser.get();
    session_.sendFields({"买歌", user.userId, user.pendingPurchaseId});
}

void Purchases::applyPurchaseSuccess(const std::string& coins, const std::string& songId) {
    // user receives the record as the lambda returns it, already holding the new balance used on
    // the account line.
    UserRecord user = player_.state().currentUser.update([&](UserRecord& u) {
        u.coins = coins;
        u.boughtSongIds.push_back(songId);
        return u;
    });
    player_.windows().mainWindow.画板购买提示.setVisible(false);
    player_.windows().infoCenterWindow.透明成功金钱.setText(coins);
    // The account line shows the balance too: both say the same.
    player_.windows().mainWindow.标签注册信息.setText(accountLine(user.account, coins, user.onlineHours));
    // A song the cache lacks is still the one just offered.
    std::string url;
    // When neither the cache nor the pending song has this id, url stays empty and
    // openDownloadDialog opens nothing.
    if (std::optional<SongRecord> cached = cache_.byId(songId)) url = cached->url();
    else if (SongRecord pending = pending_.get(); pending.id() == songId) url = pending.url();
    openDownloadDialog(url);
}

void Purchases::offerTopUp() {
    std::string account = player_.state().currentUser.get().account;
    int answer = ui::skinnedQuestionBox("尊敬的 " + account + " 由于DJ币不足，无法完成购买,是否现在购买DJ币？？",
                                        "温馨提示：", {"确认", "取消"});
    // Any answer other than 1, such as "取消", leaves the panels as they are.
    constexpr int kConfirm = 1;  // the first button
    if (answer == kConfirm) showTopUpPanel();
}

void Purchases::openDownloadDialog(const std::string& url) {
    if (url.empty()) return;
    // A new token is made on each call; the record keeps both the token and the full URL, matching
    // what goes on the clipboard.
    std::string token = makeStreamToken();
    std::string withToken = url + token;
    player_.state().currentUser.update([&](UserRecord& u) {
        u.streamToken = token;
        u.downloadUrl = withToken;
    });
    ui::setClipboardText(withToken);
    player_.windows().newDownloadWindow.show();
}

void Purchases::showTopUpPanel() {
    MainWindow& main = player_.windows().mainWindow;
    main.画板购买提示.setVisible(false);
    main.画板充值.setVisible(true);
}

void Purchases::openCoinShop() {
    MainWindow& main = player_.windows().mainWindow;
    ui::RadioButton* radios[] = {&main.单选框1元, &main.单选框10元, &main.单选框30元};
    for (int i = 0; i < 3; ++i) {
        // Only the first checked radio is used; when none is checked the loop ends and the
        // quantity prompt is shown.
        if (!radios[i]->checked()) continue;
        // Without a desktop opener the user still gets the address.
        std::string url = settings::text(kPacks[i].setting);
        if (!shell::openUrl(url)) ui::skinnedMessageBox("无法打开浏览器，请手动访问：" + url);
        return;
    }
    ui::skinnedMessageBox("请选择需要购买的数量，谢谢！", 0, "温馨提示：");
}

}  // namespace vd::online
