// A window's right-button filter in the Qt view: it sees right clicks on the
// window and its controls before they do, with the position inside what was
// clicked, and a swallowed press opens no context menu.
#include "platform/ui/controls.h"
#include "tests/platform/ui_qt/qt_fixture.h"

#include <QContextMenuEvent>
#include <QTableWidget>

#include <tuple>

namespace vd::ui::test {
namespace {

// Every test gets a window holding a label, a one-row list and an edit box. The window's
// right-button filter logs each call as (action, control, point) and returns swallow_, so the test
// decides whether presses are consumed.
class RightButtonTest : public QtFixture {
protected:
    RightButtonTest() {
        list_.addColumn(ListColumn{"音乐名称", 200});
        list_.addRow({"第一首"});
        window_.rightButtonFilter = [this](ButtonAction action, const Control* on, Point at) {
            seen_.emplace_back(action, on, at);
            return swallow_;
        };
    }
    // A right click on the edit box, then the context menu event the platform sends after it.
    void rightClickEdit() {
        QWidget* edit = widgetOf(edit_);
        // QTest::mouseClick sends only the press and the release, so the context menu event that
        // would follow is sent by hand. Its position is local to the edit, and it is mapped to
        // global coordinates for the event.
        QTest::mouseClick(edit, Qt::RightButton, {}, QPoint(5, 5));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &menu);
    }
    // This loops because closing the active popup may leave another popup active.
    static void closePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    // This is the centre of cell (0, 0) in viewport coordinates, which is what a click on the
    // viewport expects.
    QPoint rowCentre() { return table()->visualRect(table()->model()->index(0, 0)).center(); }
    QTableWidget* table() { return qobject_cast<QTableWidget*>(widgetOf(list_)); }

    Window window_{WindowSpec{"岚川DJ音乐-播放器", Rect{10, 10, 400, 300}}};
    Label label_{window_, "标签", Rect{20, 30, 100, 20}, "标签"};
    ListView list_{window_, "超级列表框ex", Rect{0, 60, 300, 150}};
    EditBox edit_{window_, "编辑框搜索", Rect{0, 220, 200, 24}};
    std::vector<std::tuple<ButtonAction, const Control*, Point>> seen_;
    bool swallow_ = true;
};

TEST_F(RightButtonTest, TheFilterSeesRightClicksFirstAndMaySwallowThem) {
    int listRightClicks = 0;
    list_.onRightClick = [&](int, int) { ++listRightClicks; };
    ViewGuard view(window_);
    window_.show();
    settle();

    QTest::mouseClick(widgetOf(label_), Qt::RightButton, {}, QPoint(5, 6));
    // The point (350, 280) on the top-level window lies on no control, so the filter gets a null
    // control and window coordinates.
    QTest::mouseClick(widgetOf(label_)->window(), Qt::RightButton, {}, QPoint(350, 280));
    using Seen = std::tuple<ButtonAction, const Control*, Point>;
    EXPECT_EQ(seen_, (std::vector<Seen>{{ButtonAction::Press, &label_, {5, 6}},
                                        {ButtonAction::Release, &label_, {5, 6}},
                                        {ButtonAction::Press, nullptr, {350, 280}},
                                        {ButtonAction::Release, nullptr, {350, 280}}}));

    seen_.clear();
    // The click goes to the table's inner viewport. The filter must still name the ListView
    // control.
    QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, rowCentre());
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(std::get<const Control*>(seen_[0]), &list_) << "the list, not its inner viewport";
    // The press was swallowed, so the list's own right-click handler never ran.
    EXPECT_EQ(listRightClicks, 0);
    rightClickEdit();
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no context menu";

    // From here presses pass through. The same clicks reach the list's handler, and they open the
    // edit's own context menu.
    swallow_ = false;
    QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, rowCentre());
    EXPECT_EQ(listRightClicks, 1);
    rightClickEdit();
    EXPECT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "the edit's own menu";
    closePopups();
    QTest::mouseClick(widgetOf(label_), Qt::LeftButton, {}, QPoint(5, 6));
    // After the clear, the list click and the edit click each add 2 entries twice: 2 + 2 + 2 + 2 =
    // 8. The left click on the label adds none.
    EXPECT_EQ(seen_.size(), 8u) << "only right clicks are offered";
}

}  // namespace
}  // namespace vd::ui::test
