// Buying and owning: a song bought and downloaded, a quit through the tray that
// keeps the playlist and an unfinished download, an own album with a song
// uploaded into it, and a notice from the server, as a person does them
// through the windows against the stand-in server.
#include "tests/journeys/journey_fixture.h"

#include "platform/shell/open.h"
#include "platform/ui/qt/system_tray.h"
#include "platform/ui/qt/window_view.h"

#include <QImage>
#include <QLabel>
#include <QSystemTrayIcon>

namespace vd::test {
namespace {

namespace plan = devserver::plan;

class Shop : public Journey {
protected:
    ~Shop() override {
        // A test that called hold() and then failed never reached release(); releasing here keeps
        // the server answering for the next test.
        server->release();  // a journey that failed while it held the server
        // Tray availability is reset to nullopt so a test that forced it does not affect the ones
        // after it.
        ui::setSystemTrayAvailable(std::nullopt);
    }

    void logIn(const std::string& account, const std::string& password) {
        click(main().标签登录);
        type(main().编辑框帐号, account);
        type(main().编辑框密码, password);
        // The information centre's appearance count is taken before logging in so the wait below
        // can see it appear and go.
        std::uint64_t before = info().appearance();
        click(main().图形按钮登录);
        ASSERT_TRUE(waitFor([&] { return main().标签注册信息.text().find("帐号：" + account) == 0; }))
            << main().标签注册信息.text() << " " << lastBox();
        // A login shows the information centre for a moment; a person clicks the
        // avatar once it has gone again, or the click would meet it half-way.
        ASSERT_TRUE(waitFor([&] { return info().appearance() >= before + 2 && !info().visible(); }));
    }
    // The avatar opens the information centre of a logged-in person.
    void openInfoCenter() {
        click(main().图片框头像);
        // The task list itself must be visible too, not just the window.
        ASSERT_TRUE(waitFor([&] { return info().visible() && widget(info().超级列表框1)->isVisible(); }));
    }
    NewDownloadWindow& dialog() { return windows->newDownloadWindow; }
    ui::ListView& tasks() { return info().超级列表框1; }
    // What the task list shows a person in a cell.
    std::string shownTaskCell(int row, int column) {
        auto* table = qobject_cast<QTableWidget*>(widget(tasks()));
        // The ListView counts from 1 and the Qt table from 0, hence row - 1 and column - 1; no
        // table or an empty cell gives an empty string.
        QTableWidgetItem* item = table ? table->item(row - 1, column - 1) : nullptr;
        return item ? item->text().toStdString() : std::string();
    }
    static std::string shownText(QWidget* w) {
        auto* label = qobject_cast<QLabel*>(w);
        return label ? label->text().toStdString() : std::string();
    }

    // The server's file behind a catalogue song.
    std::string songBytes(long long songId) {
        // Song ids start at 1 while the plan's vector starts at 0, so id 2 reads index 1; at()
        // throws for an id outside the plan.
        const plan::Song& song = plan::songs().at(static_cast<std::size_t>(songId - 1));
        return readAll(server->dataDir() + "/media/" + std::string(plan::media()[song.media].file));
    }
    std::string songFileName(long long songId) {
        const plan::Song& song = plan::songs().at(static_cast<std::size_t>(songId - 1));
        std::string file(plan::media()[song.media].file);
        // The name is the song's title with its media file's extension; a title T whose media is
        // "x.mp3" gives "T.mp3".
        return std::string(song.title) + file.substr(file.rfind('.'));
    }

    // The songs of the playlist, as the tree's first group shows them.
    std::vector<std::string> playlistTitles() {
        ui::TreeList& tree = main().树形列表框歌曲专辑;
        std::vector<std::string> titles;
        // Songs run from row 2, after the group row, up to the next group row or the end of the
        // tree.
        for (int r = 2; r <= tree.rowCount() && !tree.isGroupRow(r); ++r)
            titles.push_back(tree.cellText(r, player->catalogue().treeColumns[3]));
        return titles;
    }

    ui::ListView& strongest() {
        ui::ListView& list = catalogueList(1);
        // EXPECT rather than ASSERT, since ASSERT cannot return from a function that returns a
        // reference; a failure is still recorded.
        EXPECT_TRUE(waitFor([&] { return list.rowCount() == 14; }));
        return list;
    }
};

TEST_F(Shop, ASongIsBoughtAndDownloadedIntoTheChosenFolder) {
    ASSERT_NO_FATAL_FAILURE(logIn("demo2014", "demo123456"));
    ui::ListView& list = strongest();
    ASSERT_EQ(list.cellText(2, 1), "最强音劲爆舞曲02");  // not bought yet, 8 coins
    clickCell(list, 2, 4);

    ASSERT_TRUE(waitFor([&] { return main().画板购买提示.visible(); })) << lastBox();
    EXPECT_EQ(shownText(widget(main().透明标签购买名称)), "最强音劲爆舞曲02");
    EXPECT_EQ(shownText(widget(main().透明标签所需DJ币)), "8");
    EXPECT_EQ(shownText(widget(main().透明标签拥有DJ币)), "100");
    // The remaining coins are 100 owned minus 8 needed, 92.
    EXPECT_EQ(shownText(widget(main().透明标签剩余DJ币)), "92");
    click(main().超级按钮确认购买);

    ASSERT_TRUE(waitFor([&] { return dialog().visible(); })) << lastBox();
    EXPECT_FALSE(main().画板购买提示.visible());
    const std::string name = songFileName(2);
    auto* nameBox = qobject_cast<QLineEdit*>(widget(dialog().编辑框_文件名称));
    ASSERT_NE(nameBox, nullptr);
    EXPECT_EQ(nameBox->text().toStdString(), name);
    // The download address is the server's web base followed by "/songs/2." and the file's
    // extension.
    EXPECT_NE(dialog().编辑框_下载地址.text().find(server->webBase() + "/songs/2."), std::string::npos)
        << dialog().编辑框_下载地址.text();
    // The storage path box shows the picked folder with a trailing "/".
    const std::string folder = dir.file("我的音乐") + "/";
    desktop.answerPaths({dir.file("我的音乐")});
    click(dialog().按钮_更改目录);
    EXPECT_EQ(dialog().组合框_储存路径.text(), folder);
    click(dialog().按钮_立即下载);
    EXPECT_FALSE(dialog().visible());

    ASSERT_NO_FATAL_FAILURE(openInfoCenter());
    ASSERT_EQ(tasks().rowCount(), 1);
    EXPECT_EQ(shownTaskCell(1, 1), name);
    ASSERT_TRUE(waitTicking([&] { return shownTaskCell(1, 3) == "100%"; }, 200)) << shownTaskCell(1, 3);
    EXPECT_TRUE(readAll(folder + name) == songBytes(2)) << "the file is the server's";
    // No ".tmp" file remains next to the finished download.
    EXPECT_FALSE(std::filesystem::exists(folder + name + ".tmp"));
    EXPECT_EQ(shownText(widget(info().透明成功金钱)), "92");

    std::vector<std::string> opened;
    // The opener is replaced to record each target instead of opening it, and reset to nullptr
    // right after the double click.
    shell::setOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    doubleClick(tasks(), 1, 1);
    shell::setOpener(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{folder + name})) << "a finished download opens with a double click";
}

// The download starts while the server does not answer, so it is surely unfinished when paused.
TEST_F(Shop, AQuitThroughTheTrayKeepsThePlaylistAndAnUnfinishedDownloadThatFinishesLater) {
    ASSERT_NO_FATAL_FAILURE(logIn("demo2014", "demo123456"));
    ui::ListView& list = strongest();
    // Clicking column 5 of rows 5 and 7 puts those two songs into the playlist.
    clickCell(list, 5, 5);
    clickCell(list, 7, 5);
    const std::vector<std::string> collected{"最强音劲爆舞曲05", "最强音劲爆舞曲07"};
    ASSERT_TRUE(waitFor([&] { return playlistTitles() == collected; })) << playlistTitles().size();
    EXPECT_EQ(main().选择夹主.current(), 2) << "the playlist comes to the front";

    ASSERT_EQ(list.cellText(1, 1), "最强音劲爆舞曲01");  // bought before: no offer
    // While the server is held it does not answer, so the download is still unfinished when it is
    // paused; release follows only after the pause.
    server->hold();
    clickCell(list, 1, 4);
    ASSERT_TRUE(waitFor([&] { return dialog().visible(); }));
    EXPECT_FALSE(main().画板购买提示.visible());
    click(dialog().按钮_立即下载);
    const std::string name = songFileName(1);
    // No folder was chosen in the dialog, so the file is expected in the player's run directory.
    const std::string song = player->state().runDirectory + "/" + name;
    ASSERT_NO_FATAL_FAILURE(openInfoCenter());
    ASSERT_EQ(tasks().rowCount(), 1);
    // The task row is selected first so the pause button acts on it.
    clickCell(tasks(), 1, 1);
    click(info().图形按钮_暂停);
    EXPECT_FALSE(widget(info().图形按钮_暂停)->isEnabled());
    EXPECT_TRUE(widget(info().图形按钮_开始)->isEnabled());
    server->release();

    // The close box's question answered "最小化" puts the player on the tray;
    // the icon's context click brings the panel with "退出".
    ui::setSystemTrayAvailable(true);
    desktop.answer(1);
    widget(main().按钮播放)->window()->close();
    EXPECT_EQ(desktop.boxes().back().text, "是否最小化 VEdodor 畅享无限音乐快感？");
    auto* view = dynamic_cast<ui::QtWindowView*>(main().view());
    ASSERT_TRUE(view && waitFor([&] { return view->showsTrayIcon(); })) << "the player went to the tray";
    EXPECT_FALSE(view->widget()->isVisible());
    // Emitting activated with Context stands for a right click on the tray icon.
    emit view->trayIcon()->activated(QSystemTrayIcon::Context);
    settle();
    ASSERT_TRUE(userExit([&] { choose(tray().列表框EX1, "退出"); }));
    // The unfinished download must not yet exist under its final name.
    EXPECT_FALSE(std::filesystem::exists(song));

    ASSERT_TRUE(startPlayer());
    // After the restart the playlist holds the same two songs in the same order.
    ASSERT_TRUE(waitFor([&] { return playlistTitles() == collected; })) << playlistTitles().size();

    ASSERT_NO_FATAL_FAILURE(logIn("demo2014", "demo123456"));
    ASSERT_NO_FATAL_FAILURE(openInfoCenter());
    ASSERT_EQ(tasks().rowCount(), 1);
    EXPECT_EQ(shownTaskCell(1, 1), name);
    clickCell(tasks(), 1, 1);
    // The pause button is disabled, as it was after pausing, so the task came back paused.
    EXPECT_FALSE(widget(info().图形按钮_暂停)->isEnabled()) << "it comes back paused";
    click(info().图形按钮_开始);
    ASSERT_TRUE(waitTicking([&] { return shownTaskCell(1, 3) == "100%"; }, 200)) << shownTaskCell(1, 3);
    EXPECT_TRUE(readAll(song) == songBytes(1)) << "the file is the server's";
}

// A picture of the given size, as a file the picker hands over.
std::string writePicture(const std::string& path, int width, int height) {
    // The image is one solid colour; a failed save is recorded but the path is returned anyway.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 120));
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
}

TEST_F(Shop, AnOwnAlbumIsCreatedAndASongUploadedIntoIt) {
    ASSERT_NO_FATAL_FAILURE(logIn("岚川用户", "lanchuan88"));
    ASSERT_NO_FATAL_FAILURE(openInfoCenter());
    QWidget* frame = widget(info().超级列表框1)->window();
    // The window's width before 按钮专辑管理 is kept; expanding must add more than 300 pixels.
    const int narrow = frame->width();
    click(info().按钮专辑管理);
    ASSERT_TRUE(waitFor([&] { return frame->width() > narrow + 300; })) << frame->width();
    EXPECT_EQ(info().按钮专辑管理.caption(), "收缩");

    click(info().超级按钮创建新专辑);
    EXPECT_EQ(info().高级选择夹1.current(), 2);
    // The avatar picture is 120 by 120 and the cover 556 by 430.
    desktop.answerPaths({writePicture(dir.file("头像.png"), 120, 120)});
    click(info().超级按钮头像);
    desktop.answerPaths({writePicture(dir.file("封面.png"), 556, 430)});
    click(info().按钮打开封面);
    // The box count before creating the album lets the check below see that only the success box
    // was added.
    std::size_t boxes = desktop.boxes().size();
    EXPECT_EQ(info().编辑框封面地址.text(), dir.file("封面.png"));
    type(info().编辑框专辑名称, "夜色新专辑一号");
    typeLines(info().编辑框专辑介绍, "这是一张新做的专辑");
    click(info().按钮创建专辑);
    ASSERT_TRUE(waitForBox("创建专辑成功，请选择后，为专辑添加原创DJ音乐")) << lastBox() << server->log();
    EXPECT_EQ(desktop.boxes().size(), boxes + 1) << "pictures of the advised sizes bring no advice";

    // After the album is created the tabs move to page 3, the album choice.
    EXPECT_EQ(info().高级选择夹1.current(), 3);
    auto* albums = qobject_cast<QComboBox*>(widget(info().组合框专辑));
    ASSERT_NE(albums, nullptr);
    EXPECT_EQ(albums->currentText().toStdString(), "夜色新专辑一号");
    choose(info().组合框专辑, albums->count() - 1);
    EXPECT_EQ(info().超级列表框上传.rowCount(), 0) << "a new album has no songs yet";
    click(info().超级按钮确定专辑);
    EXPECT_EQ(info().高级选择夹1.current(), 4);
    EXPECT_EQ(shownText(widget(info().透明标签所选专辑)), "对应专辑：夜色新专辑一号");

    const std::string song = dir.file("新歌.wav");
    // The upload is a one-second 440 Hz tone.
    writeAll(song, sineWav(440, 1.0, 8000, 1));
    desktop.answerPaths({song});
    click(info().按钮打开上传地址);
    ASSERT_EQ(info().超级列表框上传.rowCount(), 1);
    EXPECT_EQ(info().超级列表框上传.cellText(1, 1), "新歌");
    click(info().超级按钮确认上传);
    ASSERT_TRUE(waitForBox("您上传了 1 首音乐，新专辑添加音乐即可显示。")) << lastBox() << server->log();
    EXPECT_EQ(info().超级列表框上传.cellText(1, 3), "完成");
    // Once the upload is done the tabs move to page 5, where the own songs are managed.
    ASSERT_TRUE(waitFor([&] { return info().高级选择夹1.current() == 5; }));
    ui::ListView& own = info().超级列表框音乐管理;
    ASSERT_TRUE(waitFor([&] {
        // A row counts when column 2 names the new album and column 3 contains "新歌".
        for (int r = 1; r <= own.rowCount(); ++r)
            if (own.cellText(r, 2) == "夜色新专辑一号" && own.cellText(r, 3).find("新歌") != std::string::npos)
                return true;
        return false;
    })) << "the server lists the song under the album";
    auto* shown = qobject_cast<QTableWidget*>(widget(own));
    ASSERT_TRUE(shown && waitFor([&] { return shown->rowCount() == own.rowCount(); })) << "the rows a person sees";
}

using Notices = Journey;

TEST_F(Notices, ANoticeFromTheServerPopsUpWithItsTextAndCloses) {
    NoticeWindow& notice = windows->noticeWindow;
    EXPECT_FALSE(notice.visible());
    // pushNotice must return at least 1 for the notice to count as sent.
    ASSERT_GE(server->pushNotice("系统公告", "今晚十点维护服务器，请提前保存"), 1);
    ASSERT_TRUE(
        waitFor([&] { return notice.visible() && notice.透明标签内容.text() == "今晚十点维护服务器，请提前保存"; }));
    auto shown = [&](ui::Label& label) {
        auto* w = qobject_cast<QLabel*>(widget(label));
        return w ? w->text().toStdString() : std::string();
    };
    EXPECT_EQ(shown(notice.透明标签标题), "系统公告");
    EXPECT_EQ(shown(notice.透明标签内容), "今晚十点维护服务器，请提前保存");
    QWidget* frame = widget(notice.图形按钮1)->window();
    // The screen rectangle starts at the origin with screenRect's size; frameGeometry includes the
    // window frame, so the whole window must fit.
    QRect screen(0, 0, ui::screenRect().width, ui::screenRect().height);
    EXPECT_TRUE(screen.contains(frame->frameGeometry())) << "all of it on the screen";

    click(notice.图形按钮1);
    // The window may take a while to fade, so both the notice and its Qt window are waited for to
    // be hidden.
    EXPECT_TRUE(waitTicking([&] { return !notice.visible() && !frame->isVisible(); })) << "it fades away";
}

}  // namespace
}  // namespace vd::test
