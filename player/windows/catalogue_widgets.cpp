#include "player/windows/catalogue_widgets.h"

#include "player/artwork.h"
#include "player/list_cells.h"
#include "player/windows/main_window.h"

#include <string>

namespace vd {

namespace {

// Lists 1 to 5 sit on the tab of 选择夹副 with their number; list 6 is the trend list.
constexpr int kTrendList = 6;
// The pages of 选择夹主 and 选择夹副 that hold the other catalogue widgets.
constexpr int kTrendTab = 1;
constexpr int kPlaylistTab = 2;
constexpr int kChartTab = 6;

// Columns are numbered in the order they are added: song_column and trend_column.
void catalogueColumns(MainWindow& w, ui::ListView& list, int i) {
    if (i != kTrendList) {
        list.resize(629, 356);
        list.addColumn({"（" + w.选择夹副.caption(i) + "）音乐名称", 353});  // kTitle
        list.addColumn({"播放时间", 100});                                   // kDuration
        list.addColumn({"试听", 50, true, 30, 18});                          // kAudition
        list.addColumn({"下载", 50, true, 30, 18});                          // kDownload
        list.addColumn({"收藏", 50, true, 30, 18});                          // kCollect
    } else {
        list.resize(304, 395);
        list.setRowHeight(44);
        list.addColumn({"趋势", 50, true, 15, 24});  // kBadge
        list.addColumn({"音乐名称", 244});           // kTitle
    }
}

void chartIconList(MainWindow& w) {
    auto& icons = w.图标列表框原创大碟;
    icons.placeOn(w.选择夹副, kChartTab, 0, w.选择夹副.headerHeight() + 2);
    icons.resize(629, 390);
    icons.setLayout({
        {true, {3, 3, 140, 108}},
        {false, {3, 115, 140, 0}},
        {false, {3, 130, 140, 0}, ui::rgb(128, 128, 128)},
    });
}

}  // namespace

void CatalogueWidgets::coverStrip(MainWindow& w) {
    w.图片框EX1.placeOn(w.分组框推荐, 0, w.图片框EX1.rect().left, w.图片框EX1.rect().top);
    ui::Rect first = w.图片框专辑.rect();
    w.图片框专辑.placeOn(w.分组框推荐, 0, first.left, first.top);
    for (int i = 1; i <= 6; ++i) {
        ui::Control& box = i == 1 ? static_cast<ui::Control&>(w.图片框专辑) : w.copyControl(w.图片框专辑);
        if (i > 1) box.placeOn(w.分组框推荐, 0, first.left + (i - 1) * 90, first.top);
        box.setTag(std::to_string(i));
        coverBoxes.update([&](auto& boxes) { boxes[i].box = box.ref(); });
    }
}

void CatalogueWidgets::songLists(MainWindow& w) {
    // Copies are taken from the form's list before it gets its own columns.
    NumberedFrom1<ui::ListView*, 6> lists{nullptr, &w.超级列表框ex};
    for (int i = 2; i <= 6; ++i) lists[i] = &static_cast<ui::ListView&>(w.copyControl(w.超级列表框ex));
    for (int i = 1; i <= 6; ++i) {
        ui::ListView& list = *lists[i];
        if (i != kTrendList) list.placeOn(w.选择夹副, i, 0, w.选择夹副.headerHeight() + 2);
        else list.placeOn(w.选择夹主, kTrendTab, 0, w.选择夹主.headerHeight() + 2);
        catalogueColumns(w, list, i);
        list.setImages(&listIcons);
        list.setTag(std::to_string(i));
        listPages.update([&](auto& pages) {
            pages[i].list = list.ref();
            pages[i].tag = std::to_string(i);
            pages[i].currentPage = 1;
        });
    }
}

void CatalogueWidgets::playlistTree(MainWindow& w) {
    auto& tree = w.树形列表框歌曲专辑;
    ui::Rect tab = w.选择夹主.rect();
    tree.placeOn(w.选择夹主, kPlaylistTab, 0, w.选择夹主.headerHeight() + 2);
    tree.resize(tab.width, tab.height - 30);
    tree.setImages(&listIcons);
    int width = tab.width - 60;
    // In tree_column order, from kCaption to kDeleteMark.
    const ui::TreeColumn columns[6] = {
        {false, {0, 0, width, 20}}, {true, {0, 0, 25, 15}}, {false, {25, 0, width, 20}},
        {true, {0, 0, 22, 22}},     {true, {0, 0, 26, 22}}, {true, {240, 0, 23, 23}},
    };
    for (int column = tree_column::kCaption; column <= tree_column::kDeleteMark; ++column)
        treeColumns[column] = tree.addColumn(columns[column - tree_column::kCaption]);
    int songs = tree.addGroupRow();
    tree.setCellText(songs, treeColumns[tree_column::kCaption], "本地和网络播放歌曲");
    int albums = tree.addGroupRow();
    tree.setCellText(albums, treeColumns[tree_column::kCaption], "专辑收藏");
}

void CatalogueWidgets::setUp(MainWindow& w) {
    coverStrip(w);
    songLists(w);
    listIcons.clear();
    // Added in order, so that each icon's index in the group is its list_icon number.
    for (int icon = list_icon::kAudition; icon <= list_icon::kDeleteMark; ++icon)
        listIcons.add(artwork::listIcon(icon));
    chartIconList(w);
    playlistTree(w);
}

}  // namespace vd
