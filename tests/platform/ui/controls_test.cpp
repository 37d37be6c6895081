/*
 * Drives the UI controls without a screen, through a headless loop on a fake clock. Rows, columns,
 * items and images are counted from 1; most reads or writes out of range give empty or change
 * nothing, and a slider clamps. A list view hands a view either the cells written since its last
 * take, as a log, or every row, and the rows it hands over stay as taken until given back. Drawing
 * boards tile or place a background, draw strokes and refresh their view once per changed picture:
 * at once on the UI thread, posted from a worker. Run-time copies of controls and tree rows are
 * checked as well.
 */
#include "platform/ui/controls.h"
#include "tests/platform/ui/recording_view.h"
#include "tests/support/headless_loop.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>

namespace {

using namespace vd;

// Each test gets its own fake clock, a headless loop on it and a 978 by 603 window that its
// controls are made in; loop.pump() runs what was posted to the UI thread.
struct Controls : ::testing::Test {
    hooks::FakeClock clock;
    ui::HeadlessLoop loop{clock};
    ui::Window window{ui::WindowSpec{"窗口", {0, 0, 978, 603}}};
};

TEST_F(Controls, ListViewCellClicksReportRowAndColumn) {
    ui::ListView list(window, "超级列表框ex", {0, 0, 629, 356});
    list.addColumn({"（最强音）音乐名称", 353});
    list.addColumn({"播放时间", 100});
    list.addColumn({"试听", 50, true, 30, 18});
    list.addRow({"歌一", "03:25"});
    list.addRow({"歌二", "04:00"});
    list.setCellIcon(2, 3, 1);

    std::vector<std::pair<int, int>> clicks;
    list.onCellClick = [&](int row, int column) { clicks.emplace_back(row, column); };
    // Row 2, column 3 is the second song's 试听 cell, which was given icon 1 above; a click there
    // also selects row 2.
    list.clickCell(2, 3);
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(list.selection(), 2);
    EXPECT_EQ(list.cellText(2, 2), "04:00");
    EXPECT_EQ(list.cellIcon(2, 3), 1);

    // Out of range reads empty and writes nothing.
    EXPECT_EQ(list.cellText(3, 1), "");
    EXPECT_EQ(list.cellText(1, 4), "");
    list.setCellText(0, 1, "x");
    // Removing row 1 while row 2 is selected leaves one row, and the selection follows its content
    // to row 1.
    list.removeRow(1);
    EXPECT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.selection(), 1) << "the selected row moved up with its content";
}

TEST_F(Controls, RunTimeCopiesShareHandlersButNotIdentity) {
    ui::PictureBox 图片框专辑(window, "图片框专辑", {17, 25, 75, 58});
    std::vector<std::string> clickedTags;
    ui::Control* clicked = nullptr;
    图片框专辑.setTag("1");

    // A copy gets its own ref, which findControl maps back to it, and keeps the template's name;
    // it starts at the template's place until moved, and moving it leaves the template where it
    // was.
    auto& copy = static_cast<ui::PictureBox&>(window.copyControl(图片框专辑));
    copy.move(107, 25);
    copy.setTag("2");
    EXPECT_NE(copy.ref(), 图片框专辑.ref());
    EXPECT_EQ(ui::findControl(copy.ref()), &copy);
    EXPECT_EQ(copy.rect(), (ui::Rect{107, 25, 75, 58}));
    EXPECT_EQ(图片框专辑.rect().left, 17);
    EXPECT_EQ(copy.name(), "图片框专辑");

    // This copy is made while the template's tag is 1; the tag 2 set on the first copy does not
    // reach it.
    auto& third = static_cast<ui::PictureBox&>(window.copyControl(图片框专辑));
    third.onClick = [&] {
        clicked = &third;
        clickedTags.push_back(third.tag());
    };
    third.click();
    EXPECT_EQ(clicked, &third);
    EXPECT_EQ(clickedTags, (std::vector<std::string>{"1"})) << "a copy starts with its template's tag";

    ui::ListView list(window, "超级列表框ex", {0, 0, 629, 356});
    list.addColumn({"A", 10});
    int calls = 0;
    list.onCellClick = [&](int, int) { ++calls; };
    // The list's copy keeps its columns and its click handler but has rows of its own.
    auto& listCopy = static_cast<ui::ListView&>(window.copyControl(list));
    EXPECT_EQ(listCopy.columnCount(), 1);
    listCopy.addRow({"x"});
    listCopy.clickCell(1, 1);
    EXPECT_EQ(calls, 1) << "a copy's events reach the template's handler";
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(Controls, TreeRowsStayGroupedAndNumberedInDisplayOrder) {
    ui::TreeList tree(window, "树形列表框歌曲专辑", {0, 0, 304, 360});
    for (int i = 0; i < 6; ++i) tree.addColumn({i % 2 == 1, {0, 0, 20, 20}});
    int songs = tree.addGroupRow();
    int albums = tree.addGroupRow();
    tree.setCellText(songs, 1, "本地和网络播放歌曲");
    tree.setCellText(albums, 1, "专辑收藏");
    // Group rows are 1 and 2, so the first child of the albums' group goes in at 3, right below
    // its header.
    EXPECT_EQ(tree.appendChildRow(albums), 3);
    tree.setCellText(3, 3, "专辑一");
    EXPECT_EQ(tree.appendChildRow(songs), 2);  // before the second header
    tree.setCellText(2, 3, "歌一");
    EXPECT_EQ(tree.appendChildRow(2), 0) << "a child row has no children";

    // The song's child going in at 2 moved the albums' header from 2 to 3 and its child from 3 to
    // 4, where 专辑一 is read now.
    EXPECT_EQ(tree.rowCount(), 4);
    EXPECT_TRUE(tree.isGroupRow(3));
    EXPECT_EQ(tree.cellText(4, 3), "专辑一");
    EXPECT_EQ(tree.cellText(2, 3), "歌一");
    EXPECT_EQ(tree.cellText(2, 7), "");

    tree.flipFlag(2, 1);
    EXPECT_TRUE(tree.flag(2, 1));
    EXPECT_FALSE(tree.flag(2, 4));
    tree.removeRow(3);  // the group row takes its child with it
    EXPECT_EQ(tree.rowCount(), 2);
}

TEST_F(Controls, AListViewHandsItsViewTheCellsWrittenSinceOrEveryRow) {
    ui::ListView list(window, "超级列表框下载", {0, 0, 629, 356});
    list.addColumn({"歌曲", 200});
    list.addColumn({"进度", 50});
    for (int i = 1; i <= 5; ++i) list.addRow({"歌" + std::to_string(i), "0%"});
    ui::ListView::ViewState v;
    using Cells = std::vector<std::tuple<std::size_t, std::size_t, std::string>>;
    // The log as 0-based row, column and text, in the order the writes were made.
    auto changes = [&] {
        Cells cells;
        for (const auto& c : v.rows.changes) cells.emplace_back(c.row, c.column, c.cell.text);
        return cells;
    };
    // The second column of every taken row, with the row's 0-based place.
    auto taken = [&] {
        Cells cells;
        for (std::size_t i = 0; i < v.rows.rows.size(); ++i) cells.emplace_back(i, 1, v.rows.rows[i][1].text);
        return cells;
    };

    list.takeForView(false, v);
    EXPECT_TRUE(v.rows.everything) << "a view starts with every row";
    EXPECT_EQ(v.rows.count, 5u);
    EXPECT_EQ(taken(), (Cells{{0, 1, "0%"}, {1, 1, "0%"}, {2, 1, "0%"}, {3, 1, "0%"}, {4, 1, "0%"}}));
    list.giveBackRowsForView(v);
    EXPECT_EQ(v.rows.rows.size(), 0u);

    list.setCellText(4, 2, "50%");
    list.setCellText(2, 2, "10%");
    list.setCellText(4, 2, "60%");
    list.addRow({"歌6", "5%"});
    list.takeForView(false, v);
    EXPECT_FALSE(v.rows.everything);
    EXPECT_EQ(v.rows.count, 6u);
    EXPECT_EQ(v.rows.rows.size(), 0u) << "no row is taken for a few changes";
    // The list counts from 1 and the log from 0: setCellText(4, 2) is logged as {3, 1}, both
    // writes to it stay in order, and the sixth row added logs each of its cells, {5, 0} and {5,
    // 1}.
    EXPECT_EQ(changes(), (Cells{{3, 1, "50%"}, {1, 1, "10%"}, {3, 1, "60%"}, {5, 0, "歌6"}, {5, 1, "5%"}}))
        << "each write as it was made";
    list.takeForView(false, v);
    EXPECT_TRUE(changes().empty()) << "nothing written since";
    list.takeForView(true, v);
    EXPECT_TRUE(v.rows.everything) << "a view may ask for every row";
    list.giveBackRowsForView(v);

    // A view that does not keep up gets every row rather than an ever longer log.
    for (int i = 0; i < 300; ++i) list.setCellText(1, 2, std::to_string(i) + "%");
    list.takeForView(false, v);
    EXPECT_TRUE(v.rows.everything);
    EXPECT_TRUE(changes().empty());
    list.giveBackRowsForView(v);

    // The rows below a removed one move up: every row again.
    list.removeRow(1);
    list.takeForView(false, v);
    EXPECT_TRUE(v.rows.everything);
    // Row 1 held 299% from the loop above; with it gone the second column reads 10%, 0%, 60%, 0%,
    // 5%, numbered again from 0.
    EXPECT_EQ(taken(), (Cells{{0, 1, "10%"}, {1, 1, "0%"}, {2, 1, "60%"}, {3, 1, "0%"}, {4, 1, "5%"}}));
    list.giveBackRowsForView(v);

    // So do new columns and new pictures: every row is drawn again.
    list.addColumn({"状态", 50});
    list.takeForView(false, v);
    EXPECT_TRUE(v.rows.everything);
    EXPECT_EQ(v.rows.rows[0].size(), 3u);
    list.giveBackRowsForView(v);
    ui::ImageGroup icons;
    list.setImages(&icons);
    list.takeForView(false, v);
    EXPECT_TRUE(v.rows.everything);
    list.giveBackRowsForView(v);
}

// The rows a view took stay as they were taken whatever the list does while the
// view reads them (written, appended, rows taken out across the chunks of 256
// rows they are kept in, cleared), and the list reads as written throughout.
TEST_F(Controls, AListViewsTakenRowsStayAsTakenWhileTheListChanges) {
    ui::ListView list(window, "超级列表框下载", {0, 0, 629, 356});
    list.addColumn({"歌曲", 200});
    list.addColumn({"进度", 50});
    std::vector<std::string> model;  // the song column, as written
    for (int i = 0; i < 600; ++i) {
        model.push_back("歌" + std::to_string(i));
        list.addRow({model.back(), "0%"});
    }
    auto listReads = [&] {
        std::vector<std::string> texts;
        for (int row = 1; row <= list.rowCount(); ++row) texts.push_back(list.cellText(row, 1));
        return texts;
    };
    ui::ListView::ViewState v;
    auto viewReads = [&] {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < v.rows.rows.size(); ++i) texts.push_back(v.rows.rows[i][0].text);
        return texts;
    };
    list.takeForView(true, v);
    // A copy of the model at the time of the take; every step below checks the view still reads
    // it.
    const std::vector<std::string> taken = model;
    ASSERT_EQ(viewReads(), taken);

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"a cell written", [&] { list.setCellText(300, 1, model[299] = "写"); }},
        {"a row of the first chunk taken out",
         [&] {
             // List row 3 is model[2]: the list counts from 1, the model from 0.
             list.removeRow(3);
             model.erase(model.begin() + 2);
         }},
        {"a row of the last chunk taken out",
         [&] {
             list.removeRow(590);
             model.erase(model.begin() + 589);
         }},
        {"a row added",
         [&] {
             list.addRow({"新"});
             model.push_back("新");
         }},
        {"a cell written after", [&] { list.setCellText(1, 1, model[0] = "首"); }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(listReads(), model) << step.what;
        EXPECT_EQ(viewReads(), taken) << step.what;
    }
    list.giveBackRowsForView(v);
    list.setCellText(2, 1, model[1] = "再写");
    // Rows were removed while the view held them, so this take hands over every row, as written
    // now, without being asked.
    list.takeForView(false, v);
    EXPECT_EQ(viewReads(), model) << "the next take has every row as written";
    list.clearRows();
    EXPECT_EQ(viewReads(), model) << "cleared while the view holds them";
    EXPECT_EQ(list.rowCount(), 0);
    list.giveBackRowsForView(v);

    // Rows taken out until a chunk empties, while the view holds them.
    for (int i = 0; i < 300; ++i) list.addRow({"行" + std::to_string(i)});
    list.takeForView(true, v);
    // Each removal takes the current first row, so after 50 the list starts at 行50, while the view
    // still holds all 300 rows with 行299 last.
    for (int i = 0; i < 50; ++i) list.removeRow(1);
    EXPECT_EQ(list.rowCount(), 250);
    EXPECT_EQ(list.cellText(1, 1), "行50");
    EXPECT_EQ(list.cellText(250, 1), "行299");
    EXPECT_EQ(viewReads().size(), 300u);
    EXPECT_EQ(viewReads().back(), "行299");
    list.giveBackRowsForView(v);
}

// A 3 by 2 picture in (10, 20, 30) with the single pixel (1, 1) in (64, 180, 14), written to PNG
// bytes in memory and read back through Picture::fromBytes.
ui::Picture stripes() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    image.setPixel(1, 1, qRgb(64, 180, 14));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return ui::Picture::fromBytes(std::string_view(png.constData(), png.size()));
}

TEST_F(Controls, DrawingBoardClearsToItsBackgroundAndDrawsLikeTheOldCalls) {
    ui::DrawingBoard board(window, "画板频谱", {178, 142, 8, 4});
    ui::Picture background = stripes();
    ASSERT_FALSE(background.empty());
    board.setBackground(background);
    board.clear();
    EXPECT_EQ(board.pixel(0, 0), ui::rgb(10, 20, 30));
    // Tiled, the 8 by 4 board repeats the 3 by 2 picture: (4, 1) is the picture's (1, 1) as 4 mod
    // 3 is 1, and (4, 3) is too as 3 mod 2 is 1.
    EXPECT_EQ(board.pixel(4, 1), ui::rgb(64, 180, 14)) << "the background is tiled";
    EXPECT_EQ(board.pixel(4, 3), ui::rgb(64, 180, 14));

    board.setPen(0x0000FFFF);  // yellow as 0x00BBGGRR
    board.line(2, 0, 2, 3);    // the end point is left out
    // The line from y 0 to 3 colours rows 0 to 2 only.
    EXPECT_EQ(board.pixel(2, 0), ui::rgb(255, 255, 0));
    EXPECT_EQ(board.pixel(2, 2), ui::rgb(255, 255, 0));
    EXPECT_EQ(board.pixel(2, 3), ui::rgb(10, 20, 30));

    ui::DrawingBoard target(window, "b", {0, 0, 8, 4});
    target.clear();
    // The one pixel wide strip at x 2 of the board, the yellow line, lands at x 5 of the target;
    // the target was cleared with no background set and reads white beside it.
    board.copyTo(target, 5, 0, {2, 0, 1, 4});
    EXPECT_EQ(target.pixel(5, 1), ui::rgb(255, 255, 0));
    EXPECT_EQ(target.pixel(4, 1), ui::rgb(255, 255, 255));

    EXPECT_TRUE(ui::Picture::fromBytes("not a picture").empty());
}

TEST_F(Controls, ABoardMeantForOnePictureShowsItOnceAndWhiteBeyondIt) {
    ui::DrawingBoard board(window, "画板全头像", {195, 0, 8, 4});
    // Once places the picture at the top left at its own size: x 3 and beyond, and y 2 and beyond,
    // read white.
    board.setBackground(stripes(), ui::BoardBackground::Once);
    board.clear();
    EXPECT_EQ(board.pixel(0, 0), ui::rgb(10, 20, 30));
    EXPECT_EQ(board.pixel(1, 1), ui::rgb(64, 180, 14));
    for (auto [x, y] : {std::pair{3, 0}, {4, 1}, {7, 3}, {1, 3}})
        EXPECT_EQ(board.pixel(x, y), ui::rgb(255, 255, 255)) << x << "," << y;
    // Tiled again when asked, as the spectrum's strip is.
    board.setBackground(stripes());
    board.clear();
    EXPECT_EQ(board.pixel(4, 1), ui::rgb(64, 180, 14));
}

TEST_F(Controls, ABatchOfStrokesRefreshesTheViewOnceAndOnlyWhenThePictureChanged) {
    const ui::Colour yellow = ui::rgb(255, 255, 0), ground = ui::rgb(10, 20, 30);
    ui::DrawingBoard board(window, "画板频谱", {178, 142, 8, 4});
    board.setBackground(stripes());
    board.clear();
    loop.pump();
    // The view records pixel (2, 1) as text each time it is refreshed.
    test::RecordingView view([&] { return std::to_string(board.pixel(2, 1)); });
    board.setView(&view);
    // Whatever setting the view recorded is dropped, so only refreshes from the strokes below
    // count.
    view.seen.clear();
    auto bar = [&](int top) {
        board.draw([&](ui::DrawingBoard::Steps& steps) {
            steps.clear();
            steps.setPen(0x0000FFFF);
            // With the end point left out, the bar covers rows top to 3.
            steps.line(2, top, 2, 4);
        });
    };

    bar(1);
    ASSERT_EQ(view.seen, std::vector<std::string>{std::to_string(yellow)})
        << "shown before draw() returns on the UI thread";
    // The second bar(1) draws the same picture over a cleared board, so no refresh follows, even
    // after the loop runs.
    bar(1);
    loop.pump();
    EXPECT_EQ(view.seen.size(), 1u) << "the same picture again is not shown again";
    // bar(2) leaves (2, 1) at the background, a new picture, so a second refresh is recorded.
    bar(2);
    EXPECT_EQ(view.seen.size(), 2u);
    EXPECT_EQ(board.pixel(2, 1), ground);
    EXPECT_EQ(board.pixel(2, 3), yellow);

    // Strokes without a clear go over the picture shown.
    board.draw([&](ui::DrawingBoard::Steps& steps) { steps.line(5, 0, 5, 4); });
    EXPECT_EQ(board.pixel(2, 1), ground);
    EXPECT_EQ(board.pixel(2, 3), yellow);
    EXPECT_EQ(board.pixel(5, 0), yellow);
    // Neither stroke reached x 4, so (4, 0) still shows the tiled picture's (1, 0).
    EXPECT_EQ(board.pixel(4, 0), ground);

    // From a worker the refresh is posted, and coalesces like any other write.
    view.seen.clear();
    // Two batches from a worker: nothing shows until the loop runs, and then one refresh is
    // recorded for both.
    std::thread([&] {
        bar(1);
        bar(0);
    }).join();
    EXPECT_TRUE(view.seen.empty());
    loop.pump();
    EXPECT_EQ(view.seen, std::vector<std::string>{std::to_string(yellow)});
    // The view is a local made after the board and so ends before it; the board lets go of it
    // first.
    board.setView(nullptr);
}

TEST_F(Controls, RangesAndSelectionsStayInBounds) {
    ui::Slider 滑块条音量(window, "滑块条音量", {202, 128, 110, 13}, {0, 100, 100});
    滑块条音量.setPosition(150);
    // The slider's range ends at 100, so 150 is held to 100, and the user's -3 to 0.
    EXPECT_EQ(滑块条音量.position(), 100);
    int changes = 0;
    滑块条音量.onPositionChanged = [&] { ++changes; };
    滑块条音量.userMoved(-3);
    EXPECT_EQ(滑块条音量.position(), 0);
    EXPECT_EQ(changes, 1);
    滑块条音量.setPosition(40);  // code changes raise no event
    EXPECT_EQ(changes, 1);

    ui::TabControl tabs(window, "选择夹副", {0, 0, 629, 420},
                        {"最强音", "现场串烧", "慢摇", "中文", "英文", "原创大碟"});
    EXPECT_EQ(tabs.caption(3), "慢摇");
    // Captions count from 1: 3 is 慢摇 and 7 is past the six.
    EXPECT_EQ(tabs.caption(7), "");
    tabs.setCurrent(9);
    // A tab past the last is not chosen; the first stays current.
    EXPECT_EQ(tabs.current(), 1);
    int page = 0;
    tabs.onTabChanged = [&](int p) { page = p; };
    tabs.userChose(2);
    EXPECT_EQ(page, 2);

    ui::ListBox items(window, "列表框EX1", {0, 111, 155, 58});
    items.addItem("登录");
    items.addItem("退出");
    std::vector<int> chosen;
    items.onItemChosen = [&](int i) { chosen.push_back(i); };
    items.choose(2);
    items.setItemText(1, "登陆");
    items.setItemText(5, "x");
    EXPECT_EQ(items.itemText(1), "登陆");
    EXPECT_EQ(chosen, (std::vector<int>{2}));

    ui::ImageGroup icons;
    // The group numbers its pictures from 1; 0 and 2 give an empty picture.
    EXPECT_EQ(icons.add(stripes()), 1);
    EXPECT_FALSE(icons.at(1).empty());
    EXPECT_TRUE(icons.at(0).empty());
    EXPECT_TRUE(icons.at(2).empty());

    ui::EditBox edit(window, "编辑框搜索", {0, 0, 100, 20});
    std::vector<int> keys;
    edit.onKey = [&](int code) { keys.push_back(code); };
    // Key codes reach onKey as they are, in order.
    edit.key(13);
    edit.key(40);
    EXPECT_EQ(keys, (std::vector<int>{13, 40}));
}

}  // namespace
