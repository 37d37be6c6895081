// The player's windows as a person sees them once the player has bound them:
// written as PNG files ($VEDODOR_SCREENSHOT_DIR keeps them) and checked for
// text that reads on the skin.
#include "downloads/downloads_module.h"
#include "online/catalogue/purchases.h"
#include "online/online_module.h"
#include "online/session/server_session.h"
#include "player/media/audio_player.h"
#include "player/shell/player.h"
#include "tests/downloads/stub_engine.h"
#include "tests/online/fake_link.h"
#include "tests/platform/ui_qt/screens_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/memory_store.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>

#include <cmath>

using vd::ui::test::contrast;
using vd::ui::test::inkContrast;
using vd::ui::test::selectedRowContrast;

namespace vd {
namespace {

// Spectrum frames from a script in place of a playing stream: bars of
// changing heights, as music gives them.
struct ScriptedSpectrum final : AudioPlayer {
    int frame = 0;
    int fftData(Handle, std::array<float, kBars>& values) override {
        ++frame;
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = 0.015f + 0.07f * static_cast<float>(std::abs(std::sin(0.45 * static_cast<double>(i) + frame)));
        return 1024;
    }
};

// A cover as a person might upload one: a coloured sleeve with a record on it, as a PNG.
std::string coverPng(QColor colour) {
    QImage image(150, 116, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), colour);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(20, 20, 20));
    painter.drawEllipse(QPoint(75, 58), 44, 44);
    painter.setBrush(colour.lighter(150));
    painter.drawEllipse(QPoint(75, 58), 12, 12);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class Screens : public ui::test::ScreensFixture {
protected:
    Screens() {
        secret::setStore(&keyring);
        for (ui::Window* w : ui::allWindows()) ui::attachView(*w);
        player.bind();
        for (ui::Window* w : ui::allWindows()) w->load(w == &windows.mainWindow ? nullptr : &windows.mainWindow);
        player.catalogue().setUp(windows.mainWindow);
        player.state().runDirectory = dir.path();
        player.state().pictureCacheDir = dir.path() + "/";
        link.dispatch = &online.session().dispatch();
    }
    ~Screens() override {
        for (ui::Window* w : ui::allWindows()) ui::detachView(*w);
        secret::setStore(nullptr);
    }

    test::TempDir dir;
    secret::MemoryStore keyring;
    test::FakeLink link;
    online::OnlineModule online{link};
    test::StubEngine engine;
    downloads::DownloadsModule downloads{engine, dir.path() + "/Data"};
    PlayerWindows windows;
    ScriptedSpectrum audio;
    Player player{windows, PlayerSetup{.audio = &audio, .modules = {&online, &downloads}}};
};

TEST_F(Screens, EveryWindowWearsTheSkinAndItsTextsRead) {
    MainWindow& main = windows.mainWindow;
    for (const char* title : {"夜色霓虹 DJ版", "慢摇串烧 2026"}) {
        SongRecord song{.f3 = title, .f4 = "03:30", .f8 = std::string("/music/") + title + ".mp3"};
        std::lock_guard hold(player.playlists().playlistLock);
        player.playlists().playlist.update([&](auto& songs) { songs.push_back(song); });
        player.playlists().addPlaylistRow(title, 0);
    }
    main.选择夹主.setCurrent(2);
    main.透明标签歌标题.setText("夜色霓虹 DJ版");
    main.透明标签歌标题.setColour(ui::rgb(255, 255, 0));  // a track that opened
    main.树形列表框歌曲专辑.flipFlag(2, 1);               // the first song selected
    QImage shot = shoot(main, "player_main_window.png");
    EXPECT_GE(selectedRowContrast(ui::widgetOf(main.树形列表框歌曲专辑)), 4.5) << "the selected playlist row";

    // The skin's background behind the title, and the title's own colour.
    QColor background = shot.pixelColor(300, ui::kScreenshotCaptionHeight + 30);
    EXPECT_GE(contrast(background, QColor(255, 255, 0)), 7.0) << "the playing title";
    EXPECT_GE(contrast(background, QColor(128, 128, 128)), 4.0) << "the title of a track that failed";
    EXPECT_GE(contrast(background, QApplication::palette().color(QPalette::WindowText)), 7.0) << "plain labels";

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
    main.超级列表框ex.setSelection(2);
    shoot(main, "player_main_window_catalogue.png");
    EXPECT_GE(selectedRowContrast(ui::widgetOf(main.超级列表框ex)), 4.5) << "the selected catalogue row";
    player.state().currentUser.update([](UserRecord& u) { u.coins = "5"; });
    online.purchases().buyOrDownloadSong(
        SongRecord{.f0 = "3", .f3 = "慢摇串烧 第3首", .f8 = "http://h/3.mp3", .f10 = "8"});
    shoot(main, "player_main_window_purchase.png");
    online.purchases().showTopUpPanel();
    shoot(main, "player_main_window_top_up.png");
    main.画板充值.setVisible(false);

    // A search waiting for its reply, then the results.
    windows.searchResultsWindow.列表框搜索.setVisible(false);
    windows.searchResultsWindow.图片框沙漏.setVisible(true);
    shoot(windows.searchResultsWindow, "player_search_results_waiting.png");
    std::vector<std::string> found{"搜索"};
    for (int i = 1; i <= 5; ++i)
        found.push_back(std::to_string(40 + i) + "|1|夜色 " + std::to_string(i) + "|03:30|a|b|c|u|v|8");
    link.replyFields(found);
    windows.searchResultsWindow.图片框沙漏.setVisible(false);
    windows.searchResultsWindow.列表框搜索.setVisible(true);
    windows.searchResultsWindow.列表框搜索.setSelection(2);
    shoot(windows.searchResultsWindow, "player_search_results_filled.png");
    EXPECT_GE(selectedRowContrast(ui::widgetOf(windows.searchResultsWindow.列表框搜索)), 4.5) << "the selected result";

    // Buttons that had neither picture nor caption now show one or the other.
    for (ui::Button* button : {&main.超级按钮EX1, &windows.noticeWindow.图形按钮1, &windows.infoCenterWindow.图形按钮1})
        EXPECT_TRUE(!button->picture().empty() || !button->caption().empty()) << button->name();
}

TEST_F(Screens, LoggedInPlayingWithTheOnlineWindowsFilled) {
    MainWindow& main = windows.mainWindow;
    // The album chart: seven albums with their covers, and an avatar whose picture cannot be had.
    test::HttpTestServer covers[] = {test::HttpTestServer(coverPng(QColor(200, 60, 80))),
                                     test::HttpTestServer(coverPng(QColor(60, 130, 200))),
                                     test::HttpTestServer(coverPng(QColor(230, 170, 40)))};
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::HttpTestServer::deadPort());
    const std::string shortIntroduction = "深夜的慢摇与电音，一张适合开车听的专辑";
    const std::string longIntroduction =
        "这张专辑收录了我这两年在各个夜店现场录下的串烧，从慢摇到电音，从中文经典到欧美热曲，每一首都重新混音，"
        "适合深夜开车、朋友聚会或者一个人安静地听。感谢所有来现场的朋友，也欢迎大家留言告诉我你最喜欢哪一首。";
    std::vector<std::string> chart{"全专属"};
    const char* owners[] = {"dj阿明", "小红", "夜店之王", "dj阿明", "慢摇控", "岚川用户", "舞曲达人"};
    for (int i = 1; i <= 7; ++i)
        chart.push_back(std::to_string(i) + "|" + owners[i - 1] + "|" + dead + "/a" + std::to_string(i) +
                        ".png|原创专辑 第" + std::to_string(i) + "辑|" +
                        (i == 7 ? longIntroduction : shortIntroduction) + "|" +
                        covers[i % 3].url("/c" + std::to_string(i) + ".png") + "|" + std::to_string(100 - i));
    link.replyFields(chart);
    runSpawned();

    // Logged in.
    link.replyText("登录|成功|42|dj阿明|300|12.5|2026-12-01 20:00|2026-01-02|1,4");
    settle();

    // The playlist, a page of the catalogue and a song playing.
    for (const char* title : {"夜色霓虹 DJ版", "慢摇串烧 2026", "Electro House Nonstop Megamix 2026 (Extended)"}) {
        SongRecord song{.f3 = title, .f4 = "03:30", .f8 = std::string("/music/") + title + ".mp3"};
        std::lock_guard hold(player.playlists().playlistLock);
        player.playlists().playlist.update([&](auto& songs) { songs.push_back(song); });
        player.playlists().addPlaylistRow(title, 0);
    }
    main.选择夹主.setCurrent(2);
    std::vector<std::string> page;
    for (int i = 1; i <= 14; ++i)
        page.push_back(std::to_string(i) + "|1|现场串烧 第" + std::to_string(i) + "首 DJ阿明 Remix|0" +
                       std::to_string(i % 10) + ":30|a|b|c|http://h/" + std::to_string(i) + ".mp3||8");
    link.replyFields({"总页数", "3", "1", "1", "1", "1"});
    link.replyFields(page);
    main.选择夹副.userChose(1);
    TransportView& view = player.transportView();
    view.opening("夜色霓虹 DJ版");
    view.titleChanged("夜色霓虹 DJ版");
    view.lengthKnown(210);
    view.opened(true);
    view.playPicture(true);
    view.progressChanged(83, "01:23");
    view.spectrumRunning(true);
    for (int i = 0; i < 12; ++i) main.时钟画频谱.tick();
    shoot(main, "player_main_window_logged_in_playing.png");
    view.spectrumRunning(false);
    EXPECT_FALSE(main.标签登录.visible());

    // Suggestions under the search box.
    main.编辑框搜索.focusIn();
    main.编辑框搜索.userTyped("夜");
    link.replyFields({"输入", "夜色", "夜店", "夜曲 DJ版", "夜上海"});
    shoot(main, "player_main_window_suggestions.png");
    main.编辑框搜索.focusOut();
    main.列表框显示搜索.setVisible(false);

    // The information centre of the logged-in user, and with its album panel open.
    InfoCenterWindow& infoCenter = windows.infoCenterWindow;
    QImage info = shoot(infoCenter, "player_info_center_logged_in.png");
    QColor ground = info.pixelColor(360, ui::kScreenshotCaptionHeight + 134 + 20);
    EXPECT_GE(contrast(ground, QApplication::palette().color(QPalette::WindowText)), 7.0) << "the account's texts";
    // Each value has its caption drawn after it on the board: ink where nothing else is, and it reads.
    struct Caption {
        ui::Label* value;
        int right;
    };
    for (Caption c : {Caption{&infoCenter.透明成功试听, 86}, Caption{&infoCenter.透明成功在线, 169},
                      Caption{&infoCenter.透明成功金钱, 250}, Caption{&infoCenter.透明成功等级, 166},
                      Caption{&infoCenter.透明成功专辑, 250}, Caption{&infoCenter.透明成功上次时间, 250},
                      Caption{&infoCenter.透明成功注册时间, 250}}) {
        ui::Rect v = c.value->rect();
        QRect captionArea(c.right - 26, ui::kScreenshotCaptionHeight + 134 + v.top, 20, v.height);
        EXPECT_GE(inkContrast(info.copy(captionArea)), 4.5) << c.value->name();
    }
    // The log-out mark stands clear of the level badge: only the board's ground around it.
    QImage badge = ui::widgetOf(infoCenter.画板全头像)->grab().toImage();
    QRect aroundMark(96, 112, 18, 4);  // the rows just above the mark
    EXPECT_LT(inkContrast(badge.copy(aroundMark)), 1.5) << "the badge reaches the log-out mark";
    windows.infoCenterWindow.按钮专辑管理.click();
    settle();
    shoot(windows.infoCenterWindow, "player_info_center_album_panel.png");

    // An album with its songs, and the random chart beside it.
    dropSpawned();
    windows.randomAlbumChartWindow.图标列表框.clickItem(1);
    runSpawned();
    std::vector<std::string> songs{"某专辑"};
    for (int i = 1; i <= 16; ++i)
        songs.push_back(std::to_string(i) + "|7|深夜慢摇 第" + std::to_string(i) + "首|03:1" + std::to_string(i % 10) +
                        "|a|b|c|http://h/" + std::to_string(i) + ".mp3|5");
    link.replyFields(songs);
    windows.albumWindow.超级列表框专辑.setSelection(3);
    shoot(windows.albumWindow, "player_album_window_long_introduction.png");
    EXPECT_GE(selectedRowContrast(ui::widgetOf(windows.albumWindow.超级列表框专辑)), 4.5) << "the selected album song";
    auto* introduction = qobject_cast<QLabel*>(ui::widgetOf(windows.albumWindow.标签简介));
    ASSERT_NE(introduction, nullptr);
    EXPECT_TRUE(introduction->text().endsWith(QStringLiteral("…"))) << "the introduction is longer than its box";
    EXPECT_EQ(introduction->toolTip().toStdString(), longIntroduction);
    shoot(windows.randomAlbumChartWindow, "player_random_album_chart_filled.png");
    EXPECT_GE(selectedRowContrast(ui::widgetOf(windows.randomAlbumChartWindow.图标列表框)), 4.5) << "the chosen album";

    // A notice, and the tray panel of a song playing.
    link.replyText(
        "公告|停机维护通知|今晚十点起服务器停机维护一小时，请提前保存好您的播放列表，给您带来不便敬请谅解。");
    shoot(windows.noticeWindow, "player_notice_shown.png");
    windows.trayPopupWindow.列表框EX1.setSelection(2);
    shoot(windows.trayPopupWindow, "player_tray_popup_playing.png");
    auto* trayItems = ui::widgetOf(windows.trayPopupWindow.列表框EX1);
    EXPECT_GE(selectedRowContrast(trayItems), 4.5) << "the selected tray item";
    // The items' texts keep off the panel's left edge.
    QImage items = trayItems->grab().toImage();
    int firstInk = items.width();
    for (int y = 0; y < items.height(); ++y)
        for (int x = 0; x < firstInk; ++x)
            if (contrast(items.pixelColor(x, y), items.pixelColor(items.width() - 2, y)) > 3) firstInk = x;
    EXPECT_GE(firstInk, 8) << "the first letter's column";
}

}  // namespace
}  // namespace vd
