/*
 * Builds the catalogue's widgets on the main window once, then checks what setUp leaves behind. It
 * covers the six cover boxes, the six list pages with their paging records and columns, the ten
 * list icons, the chart icon list, and the playlist tree with its two group rows. Every expected
 * number is a fixed position or size, so a layout change in setUp must be matched here.
 */
#include "tests/player/shell/player_fixture.h"

namespace vd::test {
namespace {

using Catalogue = PlayerFixture;

TEST_F(Catalogue, TheWidgetsStandAsBuilt) {
    MainWindow& w = windows->mainWindow;
    CatalogueWidgets& widgets = player->catalogue();
    widgets.setUp(w);

    // Six cover boxes, 90 pixels apart in the strip, tagged 1 to 6.
    auto boxes = widgets.coverBoxes.get();
    // Cover boxes are indexed from 1. Box i sits at 17 + (i - 1) * 90, so box 1 is at 17 and box 6
    // at 467.
    for (int i = 1; i <= 6; ++i) {
        ui::Control* box = ui::findControl(boxes[i].box);
        ASSERT_NE(box, nullptr) << i;
        EXPECT_EQ(box->tag(), std::to_string(i));
        EXPECT_EQ(box->rect().left, 17 + (i - 1) * 90);
        EXPECT_EQ(box->rect().top, 25);
        EXPECT_EQ(box->placement().parent, w.分组框推荐.ref());
    }
    // The first cover box is the main window's own album picture box, not a new control.
    EXPECT_EQ(ui::findControl(boxes[1].box), &w.图片框专辑);

    // Six lists with their paging records.
    struct ListCase {
        int page;
        ui::Control* tab;
        int tabPage;
        int width;
        int height;
        std::vector<std::string> headers;
    };
    // Pages 1 to 5 share one tab control, take its tabs 1 to 5, and have the same size and five
    // columns. Page 6 sits on the other tab control's first tab, with a different size and two
    // columns.
    const ListCase lists[] = {
        {1, &w.选择夹副, 1, 629, 356, {"（最强音）音乐名称", "播放时间", "试听", "下载", "收藏"}},
        {2, &w.选择夹副, 2, 629, 356, {"（现场串烧）音乐名称", "播放时间", "试听", "下载", "收藏"}},
        {3, &w.选择夹副, 3, 629, 356, {"（慢摇）音乐名称", "播放时间", "试听", "下载", "收藏"}},
        {4, &w.选择夹副, 4, 629, 356, {"（中文）音乐名称", "播放时间", "试听", "下载", "收藏"}},
        {5, &w.选择夹副, 5, 629, 356, {"（英文）音乐名称", "播放时间", "试听", "下载", "收藏"}},
        {6, &w.选择夹主, 1, 304, 395, {"趋势", "音乐名称"}},
    };
    auto pages = widgets.listPages.get();
    for (const ListCase& c : lists) {
        const ListPage& page = pages[c.page];
        EXPECT_EQ(page.tag, std::to_string(c.page));
        // A freshly built record starts on page 1 with no last or furthest page known yet.
        EXPECT_EQ(page.currentPage, 1);
        EXPECT_EQ(page.lastPage, 0);
        EXPECT_EQ(page.furthestPage, 0);
        auto* list = dynamic_cast<ui::ListView*>(ui::findControl(page.list));
        ASSERT_NE(list, nullptr) << c.page;
        EXPECT_EQ(list->tag(), std::to_string(c.page));
        EXPECT_EQ(list->placement(), (ui::Placement{c.tab->ref(), c.tabPage}));
        EXPECT_EQ(list->rect().top, 26);
        EXPECT_EQ(list->width(), c.width);
        EXPECT_EQ(list->height(), c.height);
        std::vector<std::string> headers;
        for (const auto& column : list->columns()) headers.push_back(column.header);
        EXPECT_EQ(headers, c.headers) << c.page;
    }
    // Only page 6's row height and page 1's third column are checked field by field; the other
    // pages are checked by their header texts alone.
    auto* trend = dynamic_cast<ui::ListView*>(ui::findControl(pages[6].list));
    EXPECT_EQ(trend->rowHeight(), 44);
    EXPECT_EQ(trend->columns()[0], (ui::ListColumn{"趋势", 50, true, 15, 24}));
    EXPECT_EQ(dynamic_cast<ui::ListView*>(ui::findControl(pages[1].list))->columns()[2],
              (ui::ListColumn{"试听", 50, true, 30, 18}));

    // The ten list icons in their sizes.
    const std::pair<int, int> sizes[] = {{40, 24}, {40, 24}, {40, 24}, {40, 24}, {40, 24},
                                         {40, 24}, {15, 22}, {29, 29}, {26, 22}, {23, 23}};
    // Icons are numbered 1 to 10 while the size table starts at 0, hence sizes[i - 1].
    ASSERT_EQ(widgets.listIcons.count(), 10);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(widgets.listIcons.at(i).width(), sizes[i - 1].first) << i;
        EXPECT_EQ(widgets.listIcons.at(i).height(), sizes[i - 1].second) << i;
    }

    // The chart icon list on the sixth page, three elements an item.
    EXPECT_EQ(w.图标列表框原创大碟.placement(), (ui::Placement{w.选择夹副.ref(), 6}));
    EXPECT_EQ(w.图标列表框原创大碟.rect(), (ui::Rect{0, 26, 629, 390}));
    auto layout = w.图标列表框原创大碟.layout();
    // The list lays out three elements per item, and only the first and third are checked.
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[0], (ui::IconElement{true, {3, 3, 140, 108}}));
    EXPECT_EQ(layout[2].colour, ui::rgb(128, 128, 128));

    // The playlist tree with its columns and two group rows.
    auto& tree = w.树形列表框歌曲专辑;
    EXPECT_EQ(tree.placement(), (ui::Placement{w.选择夹主.ref(), 2}));
    // The tree fills its tab's width and leaves 30 pixels of the tab's height free.
    EXPECT_EQ(tree.width(), w.选择夹主.width());
    EXPECT_EQ(tree.height(), w.选择夹主.height() - 30);
    // Column numbers 1 to 6 are kept as 1 to 6, and cellText is looked up through this mapping.
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(widgets.treeColumns[i], i);
    auto columns = tree.snapshot().columns;
    EXPECT_EQ(columns[2].rect, (ui::Rect{25, 0, 244, 20}));
    EXPECT_EQ(columns[5].rect, (ui::Rect{240, 0, 23, 23}));
    ASSERT_EQ(tree.rowCount(), 2);
    EXPECT_EQ(tree.cellText(1, widgets.treeColumns[1]), "本地和网络播放歌曲");
    EXPECT_EQ(tree.cellText(2, widgets.treeColumns[1]), "专辑收藏");
    EXPECT_TRUE(tree.isGroupRow(1) && tree.isGroupRow(2));
}

}  // namespace
}  // namespace vd::test
