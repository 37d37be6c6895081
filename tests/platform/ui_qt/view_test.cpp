/*
 * Tests the Qt views of the program's controls. Each test builds controls on the fixture's window,
 * attaches a view with ViewGuard, and reaches each control's Qt widget through widgetOf. It then
 * drives the widget with QTest events, or writes to the model from the UI thread or from a worker.
 * Model writes reach the widgets on a later pass of the loop, so tests call settle or waitFor
 * before reading a widget back. PaintCount counts paint events to show that refreshes which change
 * nothing visible paint nothing, and handler reports are checked to count rows and columns from
 * one.
 */
#include "common/hooks.h"
#include "platform/ui/controls.h"
#include "tests/platform/ui_qt/qt_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/headless_loop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>

#include <atomic>
#include <functional>
#include <thread>

namespace vd::ui::test {
namespace {

// Returns an ARGB32 image of one colour, so its pixels can be recognised after scaling or drawing.
QImage solid(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class ViewTest : public QtFixture {
protected:
    // The fixture member is built before the controls in each test body and destroyed after them.
    Window window_{WindowSpec{"窗口", Rect{10, 10, 400, 300}}};
};

// Counts the paint events a widget receives.
struct PaintCount : QObject {
    int paints = 0;
    // The filter counts Paint events and returns false, so the widget still paints normally.
    bool eventFilter(QObject*, QEvent* e) override {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(ViewTest, LabelWrittenFromWorkerShowsInItsQLabel) {
    Label label(window_, "透明标签歌标题", Rect{8, 8, 139, 40}, "旧标题");
    ViewGuard view(window_);
    auto* q = qobject_cast<QLabel*>(widgetOf(label));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text(), "旧标题");
    EXPECT_EQ(q->geometry(), QRect(8, 8, 139, 40));

    // The worker makes a hundred text writes before the colour change. Only the last text, 歌曲 99,
    // has to end up in the QLabel.
    std::thread([&] {
        for (int i = 0; i < 100; ++i) label.setText("歌曲 " + std::to_string(i));
        label.setColour(rgb(255, 0, 0));
    }).join();
    ASSERT_TRUE(waitFor([&] { return q->text() == "歌曲 99"; }));
    // The label's colour goes to the palette's WindowText role.
    EXPECT_EQ(q->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Server texts are shown as they are, never as markup.
    label.setText("<b>x</b>");
    settle();
    // Plain-text format makes the tags show literally instead of turning x bold.
    EXPECT_EQ(q->textFormat(), Qt::PlainText);
    EXPECT_EQ(q->text(), "<b>x</b>");
}

TEST_F(ViewTest, ButtonClickedInQtReachesItsHandlerOnTheUiThread) {
    Button button(window_, "按钮播放", Rect{59, 60, 38, 38}, "播放");
    int clicks = 0;
    bool onUi = false;
    button.onClick = [&] {
        ++clicks;
        onUi = loop().isUiThread();
    };
    ViewGuard view(window_);
    auto* q = qobject_cast<QPushButton*>(widgetOf(button));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text(), "播放");
    QTest::mouseClick(q, Qt::LeftButton);
    // The handler runs inside mouseClick on the UI thread, so the count is 1 with no settle.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(onUi);

    // A picture becomes the face of the button at its own size.
    button.setPicture(Picture(solid(25, 25, Qt::blue)));
    settle();
    EXPECT_FALSE(q->icon().isNull());
    // A 25×25 picture on a 38×38 button keeps its own size as the icon size.
    EXPECT_EQ(q->iconSize(), QSize(25, 25));
}

// A button that goes back and forth between its pictures (play and pause, on
// every song) shows the icon it made before: Qt caches the drawn copy of each
// icon under that icon's key, and a new icon each time filled the cache.
TEST_F(ViewTest, AButtonShowsAPictureAgainWithTheIconItHadBefore) {
    Button button(window_, "按钮播放", Rect{10, 10, 20, 20});
    ViewGuard view(window_);
    window_.show();
    settle();
    auto* q = qobject_cast<QPushButton*>(widgetOf(button));
    ASSERT_NE(q, nullptr);
    const Picture play(solid(25, 25, Qt::green)), pause(solid(25, 25, Qt::red));
    auto shown = [&](const Picture& p) {
        button.setPicture(p);
        settle();
        return q->icon().cacheKey();
    };
    // The two pictures must differ in cache key, or the equality checks below would pass
    // trivially.
    const qint64 first = shown(play), second = shown(pause);
    EXPECT_NE(first, second);
    // Going back to a picture must give the same QIcon cache key as before, which shows the
    // earlier icon is reused rather than made anew.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shown(play), first);
        EXPECT_EQ(shown(pause), second);
    }
    // The 25×25 pictures do not fit the 20×20 button, so the icon is shown at 20×20.
    EXPECT_EQ(q->iconSize(), QSize(20, 20));  // larger than the button: scaled down to fit
}

// Captions stay readable where the button leaves no room for them on one line.
TEST_F(ViewTest, ACaptionWithNoRoomBesideItsPictureOrOnOneLineIsStacked) {
    Button tool(window_, "图形按钮_新建", Rect{4, 369, 41, 44}, "新建");
    tool.setPicture(Picture(solid(16, 16, Qt::blue)));
    Button upright(window_, "按钮专辑管理", Rect{334, 21, 27, 91}, "专辑创建");
    Button wide(window_, "按钮播放", Rect{59, 60, 38, 38}, "播放");
    wide.setPicture(Picture(solid(25, 25, Qt::blue)));  // no room below either: beside it, as it was
    ViewGuard view(window_);
    auto* q = qobject_cast<QPushButton*>(widgetOf(tool));
    // The 41×44 tool button with a 16×16 picture gets no QPushButton text, and its icon takes the
    // whole button size.
    EXPECT_EQ(q->text(), "") << "the caption is drawn below the picture";
    EXPECT_EQ(q->iconSize(), QSize(41, 44));
    // A 27-wide, 91-tall button with no picture gets its caption one character per line.
    EXPECT_EQ(qobject_cast<QPushButton*>(widgetOf(upright))->text(), "专\n辑\n创\n建");
    // The 38×38 button's 25×25 picture leaves 13 pixels, which is too little to put the caption
    // below it, so the caption stays as text.
    EXPECT_EQ(qobject_cast<QPushButton*>(widgetOf(wide))->text(), "播放");
}

// A handler that ends the program under a test's exit hook: the exit comes out
// of the UI loop, never through Qt's frames, which cannot be unwound.
TEST(ViewExit, AnExitInAClickHandlerComesOutOfTheLoopNotOutOfQt) {
    hooks::FakeClock clock;
    // This is a plain TEST with no fixture. The loop is a HeadlessLoop that the test pumps itself,
    // so it can see where the exit comes out.
    HeadlessLoop headless(clock);
    int exits = 0;
    // The hook only counts. endProgram still leaves the handler at once, which is why after stays
    // false.
    hooks::setExitHook([&](hooks::ExitKind, int) { ++exits; });
    Window window(WindowSpec{"窗口", Rect{10, 10, 200, 100}});
    Button button(window, "按钮退出", Rect{8, 8, 60, 24}, "退出");
    bool after = false;
    button.onClick = [&] {
        hooks::endProgram(0);
        after = true;
    };
    attachView(window);
    window.show();
    headless.pump();
    auto* q = qobject_cast<QPushButton*>(widgetOf(button));
    ASSERT_NE(q, nullptr);
    // The exit must not escape through Qt's event delivery, so the click itself returns normally.
    EXPECT_NO_THROW(QTest::mouseClick(q, Qt::LeftButton));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(after);
    // The exit comes out as ProcessExit from the next pump of the loop, outside any Qt frame.
    EXPECT_THROW(headless.pump(), hooks::ProcessExit);
    // With no ViewGuard or fixture here, the view is detached and the hook is cleared by hand.
    detachView(window);
    hooks::setExitHook(nullptr);
}

// The model's writes show in the widgets but never run the handlers that the
// user's own input runs.
TEST_F(ViewTest, ProgrammaticWritesUpdateWidgetsWithoutCallingHandlers) {
    EditBox edit(window_, "编辑框搜索", Rect{0, 0, 100, 20});
    TabControl tabs(window_, "选择夹主", Rect{0, 30, 300, 200}, {"推荐走势", "我的DJ"});
    Slider slider(window_, "音量", Rect{0, 240, 100, 20});
    ComboBox combo(window_, "组合框_储存路径", Rect{110, 0, 100, 20});
    CheckBox check(window_, "选择框", Rect{110, 240, 100, 20}, "自动");
    int handlers = 0;
    edit.onTextChanged = [&] { ++handlers; };
    tabs.onTabChanged = [&](int) { ++handlers; };
    slider.onPositionChanged = [&] { ++handlers; };
    combo.onSelectionChanged = [&] { ++handlers; };
    check.onClick = [&] { ++handlers; };
    ViewGuard view(window_);

    edit.setText("代码写的");
    // setCurrent counts from one, so page 2 shows as QTabBar index 1 below.
    tabs.setCurrent(2);
    slider.setPosition(40);
    combo.addItem("/music");
    combo.addItem("/downloads");
    // setSelection(1) shows the second item, /downloads.
    combo.setSelection(1);
    check.setChecked(true);
    settle();

    EXPECT_EQ(qobject_cast<QLineEdit*>(widgetOf(edit))->text(), "代码写的");
    EXPECT_EQ(widgetOf(tabs)->findChild<QTabBar*>()->currentIndex(), 1);
    EXPECT_EQ(qobject_cast<QSlider*>(widgetOf(slider))->value(), 40);
    EXPECT_EQ(qobject_cast<QComboBox*>(widgetOf(combo))->currentText(), "/downloads");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(widgetOf(check))->isChecked());
    EXPECT_EQ(handlers, 0);

    // The user's own input does run them.
    QTest::keyClicks(qobject_cast<QLineEdit*>(widgetOf(edit)), "ab");
    EXPECT_EQ(edit.text(), "代码写的ab");
    EXPECT_EQ(handlers, 2);
}

TEST_F(ViewTest, EditBoxReportsFocusAndTheKeysAsWindowsCodes) {
    EditBox edit(window_, "编辑框搜索", Rect{0, 0, 100, 20});
    std::vector<int> keys;
    int focusOut = 0;
    edit.onKey = [&](int code) { keys.push_back(code); };
    edit.onFocusOut = [&] { ++focusOut; };
    edit.setPassword(true);
    ViewGuard view(window_);
    auto* q = qobject_cast<QLineEdit*>(widgetOf(edit));
    EXPECT_EQ(q->echoMode(), QLineEdit::Password);
    QTest::keyClick(q, Qt::Key_Return);
    QTest::keyClick(q, Qt::Key_Up);
    QTest::keyClick(q, Qt::Key_Down);
    // Return, Up and Down arrive as 13, 38 and 40, the Windows virtual-key codes, not Qt's key
    // values.
    EXPECT_EQ(keys, (std::vector<int>{13, 38, 40}));
    QFocusEvent out(QEvent::FocusOut);
    // A FocusOut event sent straight to the widget reaches onFocusOut, with no other widget taking
    // focus.
    QApplication::sendEvent(q, &out);
    EXPECT_EQ(focusOut, 1);
}

TEST_F(ViewTest, AMultiLineEditBoxWrapsLongTextAndKeepsTheSameTextApi) {
    EditBox notes(window_, "编辑框更新说明", Rect{0, 0, 200, 80});
    notes.setMultiLine(true);
    notes.setReadOnly(true);
    EditBox intro(window_, "编辑框专辑介绍", Rect{0, 100, 200, 60});
    intro.setMultiLine(true);
    int changes = 0;
    intro.onTextChanged = [&] { ++changes; };
    ViewGuard view(window_);
    window_.show();
    const std::string longText = "1. 修复了播放列表偶尔丢失的问题；2. 专辑窗口载入更快；3. 搜索建议更准确";
    notes.setText(longText);
    intro.setText("深夜的慢摇");
    settle();

    // A multi-line edit box is shown by a QPlainTextEdit rather than a QLineEdit.
    auto* shown = qobject_cast<QPlainTextEdit*>(widgetOf(notes));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->toPlainText().toStdString(), longText);
    EXPECT_TRUE(shown->isReadOnly());
    // Wrapped at the box's width: several lines, nothing to scroll sideways.
    EXPECT_GE(shown->document()->firstBlock().layout()->lineCount(), 3);
    EXPECT_FALSE(shown->horizontalScrollBar()->isVisible());

    auto* typed = qobject_cast<QPlainTextEdit*>(widgetOf(intro));
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(typed->isReadOnly());
    EXPECT_EQ(changes, 0);
    // Moving the cursor to the end makes the typed keys append to the set text.
    typed->moveCursor(QTextCursor::End);
    QTest::keyClicks(typed, "ab");
    EXPECT_EQ(intro.text(), "深夜的慢摇ab");
    // Setting the text counted nothing. Each typed key counts once.
    EXPECT_EQ(changes, 2);
}

TEST_F(ViewTest, ListViewShowsColumnsAndIconsAndReportsCellsFromOne) {
    ImageGroup icons;
    icons.add(Picture(solid(40, 24, Qt::red)));
    ListView list(window_, "超级列表框", Rect{0, 0, 300, 200});
    // The checks below show that this column is 50 wide and draws its icons at 15×24.
    list.addColumn(ListColumn{"趋势", 50, true, 15, 24});
    list.addColumn(ListColumn{"音乐名称", 244});
    list.setImages(&icons);
    list.addRow({"", "第一首"});
    list.addRow({"", "第二首"});
    // The arguments are row 2, column 1 and image 1 of the group, each counted from one. The icon
    // lands on the table's item (1, 0), while row 1's icon cell stays empty.
    list.setCellIcon(2, 1, 1);
    list.setRowHeight(26);
    std::vector<std::pair<int, int>> clicks, rightClicks;
    list.onCellClick = [&](int r, int c) { clicks.push_back({r, c}); };
    list.onRightClick = [&](int r, int c) { rightClicks.push_back({r, c}); };
    std::vector<std::pair<int, int>> doubleClicks;
    list.onDoubleClick = [&](int r, int c) { doubleClicks.push_back({r, c}); };
    ViewGuard view(window_);
    window_.show();
    settle();

    auto* table = qobject_cast<QTableWidget*>(widgetOf(list));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "音乐名称");
    EXPECT_EQ(table->columnWidth(0), 50);
    EXPECT_EQ(table->rowHeight(1), 26);
    EXPECT_EQ(table->item(1, 1)->text(), "第二首");
    // The icon cell draws the 40 × 24 picture at the column's 15 × 24.
    EXPECT_EQ(table->item(1, 0)->data(Qt::DecorationRole).value<QPixmap>().size(), QSize(15, 24));
    EXPECT_TRUE(table->item(0, 0)->data(Qt::DecorationRole).isNull());

    QPoint cell = table->visualRect(table->model()->index(1, 1)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseClick(table->viewport(), Qt::RightButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    // The left click on table cell (1, 1) is reported as (2, 2), and the right click on cell (0,
    // 0) as (1, 1). Both handlers count from one.
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(rightClicks, (std::vector<std::pair<int, int>>{{1, 1}}));
    // A right click selects the row under it.
    EXPECT_EQ(list.selection(), 1);

    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(doubleClicks, (std::vector<std::pair<int, int>>{{2, 2}}));
    // The double click on table row 1 moves the one-based selection to 2.
    EXPECT_EQ(list.selection(), 2);
}

TEST_F(ViewTest, DrawingBoardShowsEveryBatchOfStrokes) {
    DrawingBoard board(window_, "画板频谱", Rect{10, 10, 40, 20});
    ViewGuard view(window_);
    window_.show();
    settle();
    QWidget* widget = widgetOf(board);
    ASSERT_NE(widget, nullptr);
    auto bar = [&](int x) {
        // Each batch clears the board and draws one red vertical line at x, so only the latest
        // batch's line should be red.
        board.draw([&](DrawingBoard::Steps& steps) {
            steps.clear();
            steps.setPen(rgb(255, 0, 0));
            steps.line(x, 0, x, 20);
        });
    };
    auto red = [&](int x) { return widget->grab().toImage().pixelColor(x, 10) == QColor(255, 0, 0); };

    bar(5);
    // grab() renders the widget itself, so a batch drawn on the UI thread shows in it without a
    // settle.
    EXPECT_TRUE(red(5)) << "on the UI thread, shown at once";
    std::thread([&] { bar(7); }).join();
    // A batch drawn on a worker reaches the widget only through the loop, so the test waits for
    // it.
    ASSERT_TRUE(waitFor([&] { return red(7); }));
    // The clear at the start of the worker's batch erased the line at x = 5.
    EXPECT_FALSE(red(5));
    bar(9);
    EXPECT_TRUE(red(9));
    EXPECT_FALSE(red(7));
}

// A frame drawn on the UI thread is painted with the loop's next pass, not at
// once: a forced paint waits for the display server each frame. Frames drawn
// within one pass cost one paint.
TEST_F(ViewTest, DrawingBoardFramesOfOnePassArePaintedOnce) {
    DrawingBoard board(window_, "画板频谱", Rect{10, 10, 40, 20});
    ViewGuard view(window_);
    window_.show();
    settle();
    QWidget* widget = widgetOf(board);
    ASSERT_NE(widget, nullptr);
    PaintCount count;
    widget->installEventFilter(&count);
    // The three batches are drawn back to back, without the loop running between them.
    for (int x : {3, 6, 9})
        board.draw([&](DrawingBoard::Steps& steps) {
            steps.clear();
            steps.setPen(rgb(0, 0, 255));
            steps.line(x, 0, x, 20);
        });
    // Nothing has been painted while the test keeps the UI thread busy.
    EXPECT_EQ(count.paints, 0);
    settle();
    // The three frames cost one paint, and that paint shows the last frame: the blue line at x =
    // 9.
    EXPECT_EQ(count.paints, 1);
    EXPECT_EQ(widget->grab().toImage().pixelColor(9, 10), QColor(0, 0, 255));
    widget->removeEventFilter(&count);
}

TEST_F(ViewTest, ListViewFollowsWrittenCellsNewRowsRemovalsAndNewColumns) {
    ListView list(window_, "超级列表框下载", Rect{0, 0, 300, 200});
    list.addColumn(ListColumn{"歌曲", 150});
    for (int i = 1; i <= 40; ++i) list.addRow({"歌" + std::to_string(i)});
    ViewGuard view(window_);
    window_.show();
    settle();
    auto* table = qobject_cast<QTableWidget*>(widgetOf(list));
    ASSERT_NE(table, nullptr);
    auto text = [&](int row, int column) {
        QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    };
    ASSERT_EQ(text(39, 0), "歌40");

    std::thread([&] {
        // Writes are one-based: row 30, column 1 is table item (29, 0). Both writes come from a
        // worker.
        list.setCellText(30, 1, "改");
        list.addRow({"歌41"});
    }).join();
    // The test waits until the 41st row reaches the table, which shows the worker's writes have
    // arrived.
    ASSERT_TRUE(waitFor([&] { return table->rowCount() == 41; }));
    EXPECT_EQ(text(29, 0), "改");
    EXPECT_EQ(text(28, 0), "歌29");
    EXPECT_EQ(text(40, 0), "歌41");

    // Removing row 1 (歌1) moves every row up by one: 改 goes from table row 29 to 28, and 歌41 from
    // 40 to 39.
    list.removeRow(1);
    list.addColumn(ListColumn{"进度", 50});
    // Model row 1 is now 歌2, and column 2 is the new 进度 column, so 5% shows at table item (0, 1).
    list.setCellText(1, 2, "5%");
    settle();
    EXPECT_EQ(table->rowCount(), 40);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(text(0, 0), "歌2");
    EXPECT_EQ(text(0, 1), "5%");
    EXPECT_EQ(text(28, 0), "改");
    EXPECT_EQ(text(39, 0), "歌41");
}

// A worker writes cells and takes rows out and adds others while the view goes
// through the rows again and again; the table ends as the list was written.
TEST_F(ViewTest, AListWrittenAndReshapedByAWorkerWhileTheViewRefreshesEndsAsWritten) {
    ListView list(window_, "超级列表框下载", Rect{0, 0, 300, 200});
    list.addColumn(ListColumn{"歌曲", 150});
    list.addColumn(ListColumn{"进度", 50});
    for (int i = 1; i <= 700; ++i) list.addRow({"歌" + std::to_string(i), "0%"});
    ViewGuard view(window_);
    window_.show();
    settle();
    auto* table = qobject_cast<QTableWidget*>(widgetOf(list));
    ASSERT_NE(table, nullptr);

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 3000; ++i) {
            // Rows are picked as 1 + (i × 7919) mod rowCount, which always lies in 1..rowCount.
            // For example, with 700 rows and i = 1, this gives 1 + 219 = row 220. Column 2 is the
            // progress column.
            list.setCellText(1 + (i * 7919) % list.rowCount(), 2, std::to_string(i) + "%");
            // This happens for i = 0, 300, …, 2700, ten times in all. Each time one row is removed
            // and one added, so the count stays at 700.
            if (i % 300 == 0) {
                list.removeRow(1 + (i * 31) % list.rowCount());
                list.addRow({"新" + std::to_string(i), "0%"});
            }
        }
        done = true;
    });
    // waitFor keeps the UI thread running events, so refreshes interleave with the worker's writes
    // and removals.
    EXPECT_TRUE(waitFor([&] { return done.load(); }, 60000));
    worker.join();
    // Every cell of both columns is compared with the model, and the table's zero-based row and
    // column are turned into the model's one-based indexes.
    auto shownAsWritten = [&] {
        if (table->rowCount() != list.rowCount()) return false;
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < 2; ++column) {
                QTableWidgetItem* item = table->item(row, column);
                if (!item || item->text() != QString::fromStdString(list.cellText(row + 1, column + 1))) return false;
            }
        return true;
    };
    // Refreshes may lag behind the last write, so the comparison is retried until it holds or two
    // seconds pass.
    EXPECT_TRUE(waitFor(shownAsWritten));
}

TEST_F(ViewTest, ControlsPlacedOnATabPageLiveOnThatPage) {
    TabControl tabs(window_, "选择夹主", Rect{0, 0, 300, 250}, {"推荐走势", "我的DJ"});
    Label label(window_, "标签", Rect{});
    // The label goes on the second page (counted from one), at x 0 and y 26 on that page.
    label.placeOn(tabs, 2, 0, 26);
    std::vector<int> chosen;
    tabs.onTabChanged = [&](int page) { chosen.push_back(page); };
    ViewGuard view(window_);
    window_.show();
    settle();

    QWidget* q = widgetOf(label);
    QWidget* frame = widgetOf(tabs);
    // The label's parent is the page widget, and the page's parent is the tab control's widget.
    EXPECT_EQ(q->parentWidget()->parentWidget(), frame);
    EXPECT_EQ(q->pos(), QPoint(0, 26));
    // The first page is current, so a label on page 2 is hidden.
    EXPECT_FALSE(q->isVisible());

    auto* bar = frame->findChild<QTabBar*>();
    // Clicking tab index 1 reports page 2 and makes the label visible.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    EXPECT_EQ(tabs.current(), 2);
    EXPECT_TRUE(q->isVisible());
}

TEST_F(ViewTest, TreeListReportsTheRowAndTheColumnIdOfTheElementHit) {
    ImageGroup icons;
    icons.add(Picture(solid(23, 23, Qt::darkGray)));
    TreeList tree(window_, "树形列表框歌曲专辑", Rect{0, 0, 304, 200});
    // Each addColumn returns the id that cells use and that clicks report. The Rect is the
    // element's place within a row.
    int caption = tree.addColumn(TreeColumn{false, Rect{0, 0, 244, 20}});
    int title = tree.addColumn(TreeColumn{false, Rect{25, 0, 244, 20}});
    int mark = tree.addColumn(TreeColumn{true, Rect{240, 0, 23, 23}});
    tree.setImages(&icons);
    int group = tree.addGroupRow();
    tree.setCellText(group, caption, "本地和网络播放歌曲");
    int song = tree.appendChildRow(group);
    tree.setCellText(song, title, "歌");
    tree.setCellIcon(song, mark, 1);
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> hovers;
    tree.onCellClick = [&](int r, int c) { clicks.push_back({r, c}); };
    tree.onHover = [&](int r) { hovers.push_back(r); };
    ViewGuard view(window_);
    window_.show();
    settle();

    QWidget* canvas = qobject_cast<QScrollArea*>(widgetOf(tree))->widget();
    const int rowHeight = 23;                                                   // the tallest element
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, rowHeight + 5));  // the title
    // x = 250 lies inside both the title (25 to 269) and the mark (240 to 263).
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(250, rowHeight + 5));  // the mark drawn over it
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(10, 5));               // the group's caption
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(10, 3 * rowHeight));   // below the rows
    // Rows count from one: the group is row 1 and its song is row 2. A click below all rows
    // reports (0, 0).
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, title}, {2, mark}, {1, caption}, {0, 0}}));

    auto moveTo = [canvas](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    };
    moveTo(QPoint(100, 5));
    moveTo(QPoint(120, 6));
    moveTo(QPoint(100, rowHeight + 2));
    // Two moves inside row 1 give one report, and the move into row 2 gives a second, so a hover
    // is reported only when the row changes.
    EXPECT_EQ(hovers, (std::vector<int>{1, 2}));
}

TEST_F(ViewTest, PressingATreeRowMovesTheSelectionThroughRowEventsAndShowsIt) {
    TreeList tree(window_, "树形列表框歌曲专辑", Rect{0, 0, 304, 200});
    int title = tree.addColumn(TreeColumn{false, Rect{25, 0, 244, 20}});
    int group = tree.addGroupRow();
    for (const char* name : {"一", "二", "三"}) tree.setCellText(tree.appendChildRow(group), title, name);
    std::vector<std::pair<int, int>> events;
    tree.onRowEvent = [&](int row, int part) {
        events.push_back({row, part});
        // Flipping flag 1 on every event makes the flags record which rows got an odd number of
        // events.
        tree.flipFlag(row, 1);  // as the player's playlist tree does
    };
    ViewGuard view(window_);
    window_.show();
    settle();

    QWidget* canvas = qobject_cast<QScrollArea*>(widgetOf(tree))->widget();
    const int rowHeight = 20;
    // This gives the centre of row n in canvas pixels. For example, row 4 is at 3 × 20 + 10 = 70.
    auto rowY = [&](int row) { return (row - 1) * rowHeight + rowHeight / 2; };
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, rowY(2)));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, rowY(4)));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, rowY(4)));         // already selected: nothing
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(100, 10 * rowHeight));  // below the rows: nothing
    QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(100, rowY(3)));        // only the left button selects
    // Pressing row 2 reports row 2. Pressing row 4 reports row 2 again, for the row left, and then
    // row 4. The repeated press, the press below the rows and the right press add nothing.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{2, 0}, {2, 0}, {4, 0}}));
    // Row 2 had two events, so its flag flipped back. Row 4 had one, so its flag stays set.
    EXPECT_FALSE(tree.flag(2, 1));
    EXPECT_TRUE(tree.flag(4, 1));

    settle();
    QImage shot = canvas->grab().toImage();
    // At x = 5, left of the title element at 25, the rows differ only by how their background is
    // drawn.
    EXPECT_NE(shot.pixelColor(5, rowY(4)), shot.pixelColor(5, rowY(3))) << "the selected row is drawn apart";
    EXPECT_EQ(shot.pixelColor(5, rowY(2)), shot.pixelColor(5, rowY(3)));
}

TEST_F(ViewTest, ListBoxReportsRightClicksOnItemsFromOne) {
    ListBox list(window_, "列表框搜索", Rect{0, 0, 200, 120});
    list.addItem("第一首");
    list.addItem("第二首");
    std::vector<int> rightClicks;
    std::vector<int> chosen;
    list.onRightClick = [&](int item) { rightClicks.push_back(item); };
    list.onItemChosen = [&](int item) { chosen.push_back(item); };
    ViewGuard view(window_);
    window_.show();
    settle();

    auto* box = qobject_cast<QListWidget*>(widgetOf(list));
    ASSERT_NE(box, nullptr);
    // A right click on the second item both selects it and reports 2.
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, box->visualItemRect(box->item(1)).center());
    EXPECT_EQ(list.selection(), 2) << "the item right-clicked is selected, as on Windows";
    // A right click below the items reports 0 and leaves the selection on 2.
    QTest::mouseClick(box->viewport(), Qt::RightButton, {}, QPoint(10, 110));  // below the items
    EXPECT_EQ(rightClicks, (std::vector<int>{2, 0}));
    EXPECT_EQ(list.selection(), 2);
    EXPECT_TRUE(chosen.empty()) << "a right click chooses nothing";
}

TEST_F(ViewTest, ControlsKeepTheFormsOrderOnAPanelWhateverWasPlacedLast) {
    GroupBox strip(window_, "分组框推荐", Rect{0, 0, 300, 100}, "专辑热推");
    PictureBox ground(window_, "图片框EX1", Rect{4, 20, 290, 70});
    PictureBox cover(window_, "图片框专辑", Rect{20, 25, 60, 50});
    ViewGuard view(window_);
    window_.show();
    settle();
    // The cover goes onto the strip first, its ground after it: the cover must stay on top.
    cover.placeOn(strip, 0, 20, 25);
    settle();
    ground.placeOn(strip, 0, 4, 20);
    settle();
    QWidget* coverWidget = widgetOf(cover);
    // This is the cover's centre in window coordinates. childAt then finds the topmost widget at
    // that point.
    QPoint centre = coverWidget->mapTo(coverWidget->window(), coverWidget->rect().center());
    EXPECT_EQ(coverWidget->window()->childAt(centre), coverWidget) << "a click on the cover reaches the cover";
}

TEST_F(ViewTest, ClickOverlayTakesClicksOnlyWhilePassThroughIsOff) {
    Button below(window_, "按钮", Rect{10, 10, 80, 30}, "下面");
    ShapeBox overlay(window_, "外形框穿透", Rect{0, 0, 400, 300});
    int belowClicks = 0, overlayClicks = 0;
    below.onClick = [&] { ++belowClicks; };
    overlay.onClick = [&] {
        ++overlayClicks;
        overlay.setPassThrough(true);
    };
    ViewGuard view(window_);
    window_.show();
    settle();
    // Clicks go to the native window, so Qt's own hit testing decides which widget gets them.
    QWindow* native = widgetOf(below)->window()->windowHandle();
    ASSERT_NE(native, nullptr);

    // The overlay covers the whole window, yet this first click reaches the button, so a new
    // ShapeBox lets clicks through.
    QTest::mouseClick(native, Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(belowClicks, 1);
    overlay.setPassThrough(false);
    settle();
    // With pass-through off, the overlay takes the click, and its handler turns pass-through back
    // on.
    QTest::mouseClick(native, Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(belowClicks, 1);
    EXPECT_EQ(overlayClicks, 1);
    // The settle lets that change reach the widget before the third click, which reaches the
    // button again.
    settle();
    QTest::mouseClick(native, Qt::LeftButton, {}, QPoint(50, 25));
    EXPECT_EQ(belowClicks, 2);
}

TEST_F(ViewTest, RunTimeCopiesGetAWidgetOfTheirOwn) {
    PictureBox cover(window_, "图片框封面", Rect{17, 0, 80, 80});
    int clicks = 0;
    cover.onClick = [&] { ++clicks; };
    ViewGuard view(window_);
    // The copy gets its own widget, yet a click on that widget runs cover's onClick handler.
    Control& copy = window_.copyControl(cover);
    copy.move(107, 0);
    settle();
    QWidget* q = widgetOf(copy);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, widgetOf(cover));
    // The copy keeps the original's 80×80 size at its new position, x 107.
    EXPECT_EQ(q->geometry(), QRect(107, 0, 80, 80));
    QTest::mouseClick(q, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A refresh for something other than its text (here a balloon tip) leaves a
// cut label's text alone: fitting it again would lay it out and paint it anew.
TEST_F(ViewTest, ARefreshThatLeavesTheTextAloneDoesNotFitOrPaintTheLabelAgain) {
    Label title(window_, "透明标签歌标题", Rect{61, 40, 120, 20}, "Electro House Nonstop Megamix 2026 (Extended Mix)");
    ViewGuard view(window_);
    window_.show();
    settle();
    auto* q = qobject_cast<QLabel*>(widgetOf(title));
    ASSERT_NE(q, nullptr);
    const QString shown = q->text();
    // 120 pixels is too narrow for the title, so the label shows it cut, ending in an ellipsis.
    ASSERT_TRUE(shown.endsWith(QStringLiteral("…")));
    PaintCount count;
    q->installEventFilter(&count);
    // Setting a tip must neither paint the label nor change its cut text.
    title.setTip("提示");
    settle();
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(q->text(), shown);
    title.setText("短");
    settle();
    EXPECT_EQ(q->text(), "短");
    // A new text is fitted again and painted.
    EXPECT_GE(count.paints, 1);
    q->removeEventFilter(&count);
}

// A refresh for something other than the pictures (here a tip) leaves a picture
// box and a picture button as they were: scaling the box again or giving the
// button its icon anew paints them again, the box with every control on it.
TEST_F(ViewTest, ARefreshThatLeavesThePicturesAloneDoesNotPaintThemAgain) {
    PictureBox box(window_, "图片框注册", Rect{4, 4, 120, 90});
    box.setBackground(Picture(solid(60, 45, Qt::darkGreen)));
    box.setPicture(Picture(solid(30, 30, Qt::yellow)));
    Button button(window_, "按钮播放", Rect{150, 10, 38, 38});
    button.setPicture(Picture(solid(25, 25, Qt::blue)));
    ViewGuard view(window_);
    window_.show();
    settle();
    struct Case {
        Control& control;
        std::function<void()> other;  // a change the pictures do not show
        std::function<void()> shown;  // a change they show
    };
    const Case cases[] = {
        {box, [&] { box.setTip("提示"); }, [&] { box.setPicture(Picture(solid(30, 30, Qt::red))); }},
        {button, [&] { button.setTip("提示"); }, [&] { button.setPicture(Picture(solid(25, 25, Qt::red))); }},
    };
    // For each control, a change the pictures do not show must paint nothing. A change they do
    // show must paint at least once and leave red at the widget's centre.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control.name());
        QWidget* q = widgetOf(c.control);
        ASSERT_NE(q, nullptr);
        PaintCount count;
        q->installEventFilter(&count);
        c.other();
        settle();
        EXPECT_EQ(count.paints, 0);
        c.shown();
        settle();
        EXPECT_GE(count.paints, 1);
        EXPECT_EQ(q->grab().toImage().pixelColor(q->width() / 2, q->height() / 2), QColor(Qt::red));
        q->removeEventFilter(&count);
    }
}

// The same for an icon list: its items are laid out and painted again only
// when they changed.
TEST_F(ViewTest, ARefreshThatLeavesTheItemsAloneDoesNotPaintTheIconListAgain) {
    IconList albums(window_, "图标列表框原创大碟", Rect{4, 4, 300, 200});
    albums.addItem(IconItem{Picture(solid(64, 64, Qt::blue)), "专辑", "歌手"});
    ViewGuard view(window_);
    window_.show();
    settle();
    auto* area = qobject_cast<QScrollArea*>(widgetOf(albums));
    ASSERT_NE(area, nullptr);
    QWidget* canvas = area->widget();
    PaintCount count;
    canvas->installEventFilter(&count);
    albums.setTip("提示");
    settle();
    EXPECT_EQ(count.paints, 0);
    albums.setItem(1, IconItem{Picture(solid(64, 64, Qt::red)), "专辑", "歌手"});
    settle();
    EXPECT_GE(count.paints, 1);
    // Canvas pixel (35, 35) falls inside the first item's 64×64 picture, which is now red.
    EXPECT_EQ(canvas->grab().toImage().pixelColor(35, 35), QColor(Qt::red));
    canvas->removeEventFilter(&count);
}

}  // namespace
}  // namespace vd::ui::test

namespace vd::ui::test {
namespace {

// The tooltip a control shows where the mouse rests at `at` of `target`; empty for none.
QString tooltipAt(QWidget* target, QPoint at) {
    // Any earlier tip is hidden and the test waits for it to go, so a tip left over from before is
    // not read as this one.
    QToolTip::hideText();
    // A marker text is returned instead of an empty one, so a stuck tip fails the comparison
    // rather than passing as no tip.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QString("(an earlier tooltip stayed)");
    // A ToolTip help event at `at` is what Qt sends when the mouse rests there, so the control's
    // own tooltip handling runs.
    QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ViewTest, TextsTooLongForTheirPlaceEndInAnEllipsisAndShowWholeAsTheTooltip) {
    const std::string longTitle = "Electro House Nonstop Megamix 2026 (Extended Mix) 夜色霓虹 DJ版";
    Label title(window_, "透明标签歌标题", Rect{61, 40, 244, 31}, longTitle);
    Label tip(window_, "透明温馨提示", Rect{0, 80, 137, 78},
              "多喝水，早睡早起。每天听音乐一小时，心情愉快身体好，工作学习效率高，"
              "周末记得出去走走，晒晒太阳，和朋友们一起跳舞。");
    Label shortOne(window_, "标签", Rect{0, 170, 244, 31}, "夜色霓虹 DJ版");
    TreeList tree(window_, "树形列表框歌曲专辑", Rect{0, 200, 304, 60});
    int column = tree.addColumn(TreeColumn{false, Rect{25, 0, 150, 20}});
    int group = tree.addGroupRow();
    tree.setCellText(tree.appendChildRow(group), column, longTitle);
    tree.setCellText(tree.appendChildRow(group), column, "短");
    ListView list(window_, "超级列表框1", Rect{0, 260, 372, 40});
    list.addColumn(ListColumn{"文件名", 94});
    list.addColumn(ListColumn{"速度", 48});
    list.addRow({longTitle + ".mp3", "1234 KB"});
    ViewGuard view(window_);
    window_.show();
    settle();

    // Labels: one line or several, the last shown line ends in "…".
    for (Label* label : {&title, &tip}) {
        auto* q = qobject_cast<QLabel*>(widgetOf(*label));
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(q->text().endsWith(QStringLiteral("…"))) << q->text().toStdString();
        // A heightForWidth no greater than the height means the cut text fits the label's box on
        // all its lines.
        EXPECT_LE(q->heightForWidth(q->width()), q->height()) << q->text().toStdString();
        // The tooltip carries the whole model text, not the cut text.
        EXPECT_EQ(q->toolTip().toStdString(), label->text());
    }
    EXPECT_EQ(qobject_cast<QLabel*>(widgetOf(shortOne))->text(), "夜色霓虹 DJ版");
    // A text that fits gets no tooltip.
    EXPECT_EQ(widgetOf(shortOne)->toolTip(), "");

    // The tree: the cut title shows whole where the mouse rests; a short one shows no tip.
    QWidget* canvas = qobject_cast<QScrollArea*>(widgetOf(tree))->widget();
    // The tree's rows here are 20 high: y = 30 lies in the first song row (20 to 40), over its
    // long title, and y = 50 lies in the row holding 短.
    EXPECT_EQ(tooltipAt(canvas, QPoint(60, 30)).toStdString(), longTitle);
    EXPECT_EQ(tooltipAt(canvas, QPoint(30, 50)), "");

    // The list: the name column's tip; the speed fits its narrow column, drawn a little smaller.
    auto* table = qobject_cast<QTableWidget*>(widgetOf(list));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(tooltipAt(table->viewport(), table->visualItemRect(table->item(0, 0)).center()).toStdString(),
              longTitle + ".mp3");
    // The speed cell's text fits its 48-pixel column, so it has no tooltip.
    EXPECT_EQ(tooltipAt(table->viewport(), table->visualItemRect(table->item(0, 1)).center()), "");
    // This leaves no tooltip open for the tests that follow.
    QToolTip::hideText();
}

}  // namespace
}  // namespace vd::ui::test
