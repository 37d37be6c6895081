// The player's windows as a person sees them once the player has bound them:
// written as PNG files ($VEDODOR_SCREENSHOT_DIR keeps them) and checked for
// text that reads on the skin.
#include "common/hooks.h"
#include "online/catalogue/purchases.h"
#include "online/online_module.h"
#include "online/session/server_session.h"
#include "platform/secret/secret_store.h"
#include "platform/ui/qt/screenshot.h"
#include "player/shell/player.h"
#include "tests/online/fake_link.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/temp_dir.h"

#include <QImage>

#include <cstdlib>

namespace vd {
namespace {

// The contrast ratio of two colours, as the readability rules count it.
double contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class Screens : public ui::test::QtFixture {
protected:
    Screens() {
        // One-shot threads (the results' flip) are not run: the pictures are taken as they stand.
        hooks::setSpawner([](std::function<void()>) {});
        secret::setStore(&keyring);
        const char* keep = std::getenv("VEDODOR_SCREENSHOT_DIR");
        folder = keep && *keep ? keep : dir.path();
        for (ui::Window* w : ui::allWindows()) ui::attachView(*w);
        player.bind();
        for (ui::Window* w : ui::allWindows()) w->load(w == &windows.mainWindow ? nullptr : &windows.mainWindow);
        player.catalogue.setUp(windows.mainWindow);
        player.state.runDirectory = dir.path();
        link.dispatch = &online.session().dispatch();
    }
    ~Screens() override {
        for (ui::Window* w : ui::allWindows()) ui::detachView(*w);
        secret::setStore(nullptr);
        hooks::setSpawner(nullptr);
    }
    QImage shoot(ui::Window& window, const std::string& file) {
        window.show();
        settle();
        std::string path = folder + "/" + file;
        EXPECT_TRUE(ui::saveScreenshot(window, path)) << file;
        return QImage(QString::fromStdString(path), "PNG");
    }

    test::TempDir dir;
    std::string folder;
    secret::MemoryStore keyring;
    test::FakeLink link;
    online::OnlineModule online{link};
    PlayerWindows windows;
    Player player{windows, PlayerSetup{.modules = {&online}}};
};

TEST_F(Screens, EveryWindowWearsTheSkinAndItsTextsRead) {
    MainWindow& main = windows.mainWindow;
    for (const char* title : {"夜色霓虹 DJ版", "慢摇串烧 2026"}) {
        SongRecord song{.f3 = title, .f4 = "03:30", .f8 = std::string("/music/") + title + ".mp3"};
        std::lock_guard hold(player.playlists.playlistLock);
        player.playlists.playlist.update([&](auto& songs) { songs.push_back(song); });
        player.playlists.addPlaylistRow(title, 0);
    }
    main.选择夹主.setCurrent(2);
    main.透明标签歌标题.setText("夜色霓虹 DJ版");
    main.透明标签歌标题.setColour(ui::rgb(255, 255, 0));  // a track that opened
    QImage shot = shoot(main, "player_main_window.png");

    // The skin's background behind the title, and the title's own colour.
    QColor background = shot.pixelColor(300, ui::kScreenshotCaptionHeight + 30);
    EXPECT_GE(contrast(background, QColor(255, 255, 0)), 7.0) << "the playing title";
    EXPECT_GE(contrast(background, QColor(128, 128, 128)), 4.0) << "the title of a track that failed";
    EXPECT_GE(contrast(background, QApplication::palette().color(QPalette::WindowText)), 7.0) << "plain labels";

    struct Shot { ui::Window* window; const char* file; };
    const Shot shots[] = {
        {&windows.albumWindow, "player_album_window.png"},
        {&windows.infoCenterWindow, "player_info_center_window.png"},
        {&windows.noticeWindow, "player_notice_window.png"},
        {&windows.randomAlbumChartWindow, "player_random_album_chart_window.png"},
        {&windows.newDownloadWindow, "player_new_download_window.png"},
        {&windows.searchResultsWindow, "player_search_results_window.png"},
        {&windows.launcherUpdateWindow, "player_launcher_update_window.png"},
        {&windows.trayPopupWindow, "player_tray_popup_window.png"},
    };
    for (const Shot& s : shots) {
        QImage satellite = shoot(*s.window, s.file);
        EXPECT_FALSE(satellite.isNull()) << s.file;
    }

    // The account panels over the main window.
    main.画板登录.setVisible(true);
    shoot(main, "player_main_window_login.png");
    main.画板登录.setVisible(false);
    main.图片框注册.setVisible(true);
    shoot(main, "player_main_window_registration.png");
    main.图片框注册.setVisible(false);

    // A page of the catalogue, the purchase offer over it, then the top-up panel.
    std::vector<std::string> page;
    for (int i = 1; i <= 14; ++i)
        page.push_back(std::to_string(i) + "|1|慢摇串烧 第" + std::to_string(i) + "首|0" + std::to_string(i % 10) +
                       ":30|a|b|c|http://h/" + std::to_string(i) + ".mp3||8");
    link.replyFields({"总页数", "3", "1", "1", "1", "1"});
    link.replyFields(page);
    main.选择夹副.userChose(1);
    shoot(main, "player_main_window_catalogue.png");
    player.state.currentUser.update([](UserRecord& u) { u.coins = "5"; });
    online.purchases().buyOrDownloadSong(SongRecord{.f0 = "3", .f3 = "慢摇串烧 第3首", .f8 = "http://h/3.mp3", .f10 = "8"});
    shoot(main, "player_main_window_purchase.png");
    online.purchases().showTopUpPanel();
    shoot(main, "player_main_window_top_up.png");
    main.画板充值.setVisible(false);

    std::vector<std::string> found{"搜索"};
    for (int i = 1; i <= 5; ++i) found.push_back(std::to_string(40 + i) + "|1|夜色 " + std::to_string(i) + "|03:30|a|b|c|u|v|8");
    link.replyFields(found);
    windows.searchResultsWindow.图片框沙漏.setVisible(false);
    windows.searchResultsWindow.列表框搜索.setVisible(true);
    shoot(windows.searchResultsWindow, "player_search_results_filled.png");

    // Buttons that had neither picture nor caption now show one or the other.
    for (ui::Button* button : {&main.超级按钮EX1, &windows.noticeWindow.图形按钮1, &windows.infoCenterWindow.图形按钮1})
        EXPECT_TRUE(!button->picture().empty() || !button->caption().empty()) << button->name();
}

}  // namespace
}  // namespace vd
