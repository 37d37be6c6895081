/*
 * Shows the server's catalogue lists 1 to 6 in list views, with list 6 as the trend list and lists
 * 1 to 5 paged. A catalogue reply passes through addPage and catalogueSong into addCatalogueSong.
 * That step puts each song in the SongCache and appends a row to the list named by the first digit
 * of its list number. Under rowsLock_, rows_ mirrors each view's rows, so rowSong can map a
 * clicked row back to its song. Next fetches a page from the server the first time it is reached
 * and from the cache afterwards; previous always reads the cache. The shared listPages counters
 * decide which paging buttons are enabled.
 */
#include "online/catalogue/catalogue_pages.h"

#include "common/settings.h"
#include "online/catalogue/song_cache.h"
#include "online/catalogue/song_line.h"
#include "online/session/server_session.h"
#include "player/artwork.h"
#include "player/list_cells.h"
#include "player/module.h"
#include "player/playlist/local_playlists.h"
#include "player/shell/player_windows.h"
#include "player/windows/catalogue_widgets.h"

#include <algorithm>

namespace vd::online {
namespace {

// The trend list shows only a badge and a title.
constexpr int kTrendList = 6;
// Tabs below this number are paged; the chart tab and any after it hide the paging controls.
constexpr int kChartTab = 6;

// Valid list numbers, used to index listPages and rows_.
bool isList(int list) { return list >= 1 && list <= 6; }

}  // namespace

// A negative setting counts as 0, and then addPage adds no rows at all.
std::size_t maxPageRows() { return static_cast<std::size_t>(std::max(settings::integer("online.max_page_rows"), 0LL)); }

CataloguePages::CataloguePages(PlayerCore& player, ServerSession& session, SongCache& cache)
    : player_(player), session_(session), cache_(cache) {}

void CataloguePages::bind() {
    MainWindow& main = player_.windows().mainWindow;
    main.图形按钮最新上一页.setPicture(artwork::pageButton(false));
    main.图形按钮最新上一页.setDisabledPicture(artwork::listNamePicture(1));
    main.图形按钮最新下一页.setPicture(artwork::pageButton(true));
    // The button is disabled before the switch; showNextPage enables it again unless the new page
    // is the last one.
    main.图形按钮最新下一页.onClick = [this, &main] {
        main.图形按钮最新下一页.setDisabledPicture({});
        main.图形按钮最新下一页.setEnabled(false);
        showNextPage(main.选择夹副.current());
    };
    main.图形按钮最新上一页.onClick = [this, &main] { showPreviousPage(main.选择夹副.current()); };
    main.选择夹副.onTabChanged = [this](int tab) { onCatalogueTabChanged(tab); };
}

void CataloguePages::addReplyHandlers() {
    session_.dispatch().onCataloguePage([this](const FieldsReply& reply) { addPage(reply); });
}

// Resolves the list's component reference each time; it is null when the control is missing or is
// not a list view, and callers then skip the list.
ui::ListView* CataloguePages::listView(int list) const {
    if (!isList(list)) return nullptr;
    ComponentRef ref = player_.catalogue().listPages.read([&](const auto& pages) { return pages[list].list; });
    return dynamic_cast<ui::ListView*>(ui::findControl(ref));
}

// A linear scan under the playlist's guard, run once per filled row.
bool CataloguePages::isIdNotInPlaylist(const std::string& id) const {
    return player_.playlists().playlist.read([&](const std::vector<SongRecord>& songs) {
        return std::none_of(songs.begin(), songs.end(), [&](const SongRecord& s) { return s.id() == id; });
    });
}

void CataloguePages::fillCatalogueRow(ui::ListView& view, int list, int row, const SongRecord& song) {
    if (list != kTrendList) {
        view.setCellText(row, song_column::kTitle, song.title());
        view.setCellText(row, song_column::kDuration, song.duration());
        view.setCellIcon(row, song_column::kAudition, list_icon::kAudition);
        view.setCellIcon(row, song_column::kDownload, list_icon::kDownload);
        view.setCellIcon(row, song_column::kCollect,
                         isIdNotInPlaylist(song.id()) ? list_icon::kCollect : list_icon::kCollected);
    } else {
        view.setCellIcon(row, trend_column::kBadge, list_icon::kTrend);
        view.setCellText(row, trend_column::kTitle, song.title());
    }
}

void CataloguePages::appendRow(int list, const SongRecord& song) {
    ui::ListView* view = listView(list);
    if (!view) return;
    // The view row and the rows_ entry are added under one lock, so row r always matches
    // rows_[list][r - 1].
    std::lock_guard hold(rowsLock_);
    int row = view->addRow();
    rows_[list].push_back(song);
    fillCatalogueRow(*view, list, row, song);
}

void CataloguePages::clearList(int list) {
    ui::ListView* view = listView(list);
    if (!view) return;
    std::lock_guard hold(rowsLock_);
    view->clearRows();
    rows_[list].clear();
}

// The server pages in small pages: a page longer than the bound is cut there.
void CataloguePages::addPage(const FieldsReply& reply) {
    // With 30 elements and a bound of 20, only the first 20 are read; an element that does not
    // parse still uses one of those places.
    std::size_t rows = std::min(reply.elements.size(), maxPageRows());
    for (std::size_t i = 0; i < rows; ++i)
        if (std::optional<SongRecord> song = catalogueSong(reply.elements[i])) addCatalogueSong(*song);
}

void CataloguePages::addCatalogueSong(const SongRecord& song) {
    // A list number starting with "3" gives list 3. A character other than 1 to 6 gives no list
    // view, so the song is cached but not shown.
    int list = static_cast<int>(song.listNumber()[0] - '0');
    cache_.add(song);
    appendRow(list, song);
}

void CataloguePages::requestCataloguePage(int list, int page) {
    // The list is emptied now and refilled as the reply arrives through addPage.
    clearList(list);
    session_.sendFields({"下一页", std::to_string(list), std::to_string(page)});
}

void CataloguePages::showCachedPage(int list, int page) {
    // Page 1 starts at song 0 and page 3 at 2 × kRowsPerPage; pages below 1 read from 0.
    std::size_t first = static_cast<std::size_t>(std::max(page - 1, 0)) * kRowsPerPage;
    std::vector<SongRecord> songs = cache_.inList(std::to_string(list), first, kRowsPerPage);
    clearList(list);
    for (const SongRecord& song : songs) appendRow(list, song);
}

void CataloguePages::showNextPage(int list) {
    // Only the paged lists 1 to 5.
    if (list < 1 || list > 5) return;
    MainWindow& main = player_.windows().mainWindow;
    bool ask = false;
    ListPage lp = player_.catalogue().listPages.update([&](auto& pages) {
        ListPage& p = pages[list];
        // With currentPage 2 and furthestPage 1, furthestPage becomes 2 and page 3 is requested.
        // If the user goes back to 2 and forward again, furthestPage 2 is not below 2, so page 3
        // comes from the cache.
        ask = p.furthestPage < p.currentPage;
        if (ask) p.furthestPage = p.currentPage;
        ++p.currentPage;
        return p;
    });
    if (ask) requestCataloguePage(list, lp.currentPage);
    else showCachedPage(list, lp.currentPage);
    main.标签计算.setText(std::to_string(lp.currentPage));
    // Reaching lastPage disables next and puts the end-of-list art on both buttons.
    if (lp.currentPage == lp.lastPage) {
        main.图形按钮最新上一页.setDisabledPicture(artwork::listNamePicture(list));
        main.图形按钮最新下一页.setDisabledPicture(artwork::lastPagePicture());
        main.图形按钮最新下一页.setEnabled(false);
    } else {
        main.图形按钮最新下一页.setEnabled(true);
    }
    main.图形按钮最新上一页.setEnabled(true);
}

void CataloguePages::showPreviousPage(int list) {
    if (list < 1 || list > 5) return;
    MainWindow& main = player_.windows().mainWindow;
    // Next is enabled first, since going back always leaves a page after this one.
    main.图形按钮最新下一页.setEnabled(true);
    int current = player_.catalogue().listPages.update([&](auto& pages) {
        ListPage& p = pages[list];
        // The page never goes below 1; on page 1, a click only reloads page 1 from the cache.
        if (p.currentPage > 1) --p.currentPage;
        return p.currentPage;
    });
    main.标签计算.setText(std::to_string(current));
    showCachedPage(list, current);
    // On the first page, previous is disabled.
    if (current == 1) main.图形按钮最新上一页.setEnabled(false);
}

void CataloguePages::onCatalogueTabChanged(int tab) {
    MainWindow& main = player_.windows().mainWindow;
    // Tab numbers match list numbers for the paged tabs.
    bool paged = tab < kChartTab;
    main.图形按钮最新上一页.setVisible(paged);
    main.图形按钮最新下一页.setVisible(paged);
    main.标签计算.setVisible(paged);
    refreshPagingControls(tab);
}

void CataloguePages::onLastPagesChanged() {
    int tab = player_.windows().mainWindow.选择夹副.current();
    // Only a shown paged tab has controls to update.
    if (tab < kChartTab) refreshPagingControls(tab);
}

void CataloguePages::refreshPagingControls(int list) {
    if (list < 1 || list > 5) return;
    MainWindow& main = player_.windows().mainWindow;
    ListPage lp = player_.catalogue().listPages.read([&](const auto& pages) { return pages[list]; });
    auto& previous = main.图形按钮最新上一页;
    auto& next = main.图形按钮最新下一页;
    // A single page disables both buttons, and the first of several disables only previous. If
    // currentPage is above lastPage with currentPage > 1, no branch matches and the buttons keep
    // their state.
    if (lp.currentPage >= lp.lastPage && lp.currentPage == 1) {
        previous.setDisabledPicture(artwork::listNamePicture(list));
        previous.setEnabled(false);
        next.setDisabledPicture(artwork::lastPagePicture());
        next.setEnabled(false);
    } else if (lp.currentPage == 1) {
        previous.setDisabledPicture(artwork::listNamePicture(list));
        previous.setEnabled(false);
        next.setEnabled(true);
    }
    if (lp.currentPage > 1 && lp.currentPage < lp.lastPage) {
        previous.setEnabled(true);
        next.setEnabled(true);
    } else if (lp.currentPage > 1 && lp.currentPage == lp.lastPage) {
        previous.setEnabled(true);
        next.setDisabledPicture(artwork::lastPagePicture());
        next.setEnabled(false);
    }
    main.标签计算.setText(std::to_string(lp.currentPage));
}

// Rows start at 1; the song is copied out under rowsLock_.
std::optional<SongRecord> CataloguePages::rowSong(int list, int row) const {
    if (!isList(list)) return std::nullopt;
    std::lock_guard hold(rowsLock_);
    const std::vector<SongRecord>& rows = rows_[list];
    if (row < 1 || row > static_cast<int>(rows.size())) return std::nullopt;
    return rows[row - 1];
}

}  // namespace vd::online
