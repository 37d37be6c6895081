/*
 * Drives the search box, its suggestion list and the search results window. Typing sends "输入" with
 * the text, and the reply fills the suggestions from its second element on. Enter, the search
 * button or a suggestion chosen by key sends "搜索". The reply is parsed into records, which are
 * added to the song cache and stored in results_ in the same order as the results list, whose
 * items count from 1. A click on a result plays that record, and the right-click menu downloads or
 * collects the record at menuRow_.
 */
#include "online/catalogue/search.h"

#include "common/hooks.h"
#include "online/account/acceptable_text.h"
#include "online/catalogue/catalogue_pages.h"
#include "online/catalogue/purchases.h"
#include "online/catalogue/row_actions.h"
#include "online/catalogue/song_cache.h"
#include "online/catalogue/song_line.h"
#include "online/session/server_session.h"
#include "platform/ui/desktop.h"
#include "platform/ui/effects/flip_animation.h"
#include "platform/ui/loop.h"
#include "player/artwork.h"
#include "player/list_cells.h"
#include "player/module.h"
#include "player/playback/transport.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"
#include "player/windows/catalogue_widgets.h"

#include <algorithm>

namespace vd::online {
namespace {

// The hint is told from typed text by both its text and the grey colour, so the same words typed
// in the skin colour count as a search.
constexpr const char* kHint = "请输入搜索内容";
constexpr ui::Colour kHintColour = ui::rgb(128, 128, 128);
constexpr int kSuggestionHeight = 34;
constexpr std::uint32_t kSearchPauseMs = 1000;
enum Key { kEnter = 13, kSpace = 32, kUp = 38, kDown = 40 };
// The results' menu "文件": its items "下载" and "收藏".
constexpr int kDownloadItem = 1;
constexpr int kCollectItem = 2;

}  // namespace

Search::Search(PlayerCore& player, ServerSession& session, SongCache& cache, CataloguePages& pages,
               Purchases& purchases, RowActions& rows)
    : player_(player), session_(session), cache_(cache), pages_(pages), purchases_(purchases), rows_(rows) {}

void Search::bind() {
    MainWindow& main = player_.windows().mainWindow;
    SearchResultsWindow& results = player_.windows().searchResultsWindow;
    auto& box = main.编辑框搜索;
    auto& suggestions = main.列表框显示搜索;
    results.图片框沙漏.setPicture(artwork::hourglass());
    box.setColour(kHintColour);
    box.onTextChanged = [this] { requestSuggestions(); };
    box.onFocusIn = [&box] {
        // Focus in clears only the hint; focus out puts the hint back only into an empty box.
        if (box.text() != kHint) return;
        box.setColour(ui::kSkinTextColour);
        box.setText("");
    };
    box.onFocusOut = [&box] {
        if (!box.text().empty()) return;
        box.setColour(kHintColour);
        box.setText(kHint);
    };
    box.onKey = [this, &suggestions](int key) {
        if (key == kDown) {
            // Down moves the focus into the suggestions with item 1 selected.
            suggestions.setSelection(1);
            suggestions.takeFocus();
        } else if (key == kEnter) {
            suggestions.setVisible(false);
            startSearch();
        }
    };
    main.按钮搜索.onClick = [this] { startSearch(); };
    suggestions.setImages(&player_.catalogue().listIcons);
    suggestions.onItemChosen = [this](int) { copySuggestionToSearchBox(); };
    suggestions.onKey = [this, &suggestions](int key) {
        if (key == kEnter || key == kSpace) {
            suggestions.setVisible(false);
            copySuggestionToSearchBox();
            startSearch();
        } else if (key == kDown) {
            moveSuggestion(1);
        } else if (key == kUp) {
            moveSuggestion(-1);
        }
    };
    suggestions.onMouseLeave = [&main] { main.外形框穿透.setPassThrough(false); };

    results.列表框搜索.setImages(&player_.catalogue().listIcons);
    results.列表框搜索.onItemChosen = [this](int item) { playSearchResult(item); };
    results.列表框搜索.onMouseEnter = [&results] { results.列表框搜索.takeFocus(); };
    results.列表框搜索.onRightClick = [this, &results](int item) {
        // Item 0 is taken as no item, so nothing is stored and no menu opens.
        if (item == 0) return;
        menuRow_ = item;
        results.文件.popUp(ui::mousePosition());
    };
    results.文件.onItemChosen = [this](int item) {
        if (item == kDownloadItem) downloadMenuSong();
        else if (item == kCollectItem) collectMenuSong();
    };
    // Closing only hides the window; results_ and the list keep their contents until the next
    // search.
    results.onCloseRequest = [&results] {
        results.hide();
        return false;
    };
}

void Search::addReplyHandlers() {
    session_.dispatch().onFields("输入", [this](const FieldsReply& r) { fillSuggestions(r); });
    session_.dispatch().onFields("搜索", [this](const FieldsReply& r) { fillSearchResults(r); });
}

// The hint is no search.
std::string Search::typedSearchText() const {
    const auto& box = player_.windows().mainWindow.编辑框搜索;
    std::string text = box.text();
    return text == kHint && box.colour() == kHintColour ? std::string() : text;
}

void Search::requestSuggestions() {
    auto& suggestions = player_.windows().mainWindow.列表框显示搜索;
    std::string text = typedSearchText();
    // Empty text, which includes the hint, shrinks the list to zero height instead of hiding it,
    // and nothing is sent.
    if (text.empty()) {
        suggestions.resize(suggestions.width(), 0);
        return;
    }
    suggestions.setVisible(true);
    // The list is shown even when isAcceptableText rejects the text, and then no request goes out.
    if (isAcceptableText(text)) session_.sendFields({"输入", text});
}

void Search::fillSuggestions(const FieldsReply& reply) {
    auto& suggestions = player_.windows().mainWindow.列表框显示搜索;
    suggestions.clear();
    // The height counts every element, including the first, which is not added: a reply of 5
    // elements gives 170 pixels for 4 items.
    suggestions.resize(suggestions.width(), static_cast<int>(reply.count()) * kSuggestionHeight);
    for (std::size_t i = 2; i <= reply.count(); ++i) suggestions.addItem(reply.element(i));
}

// The selection stops at either end of the list.
void Search::moveSuggestion(int step) {
    auto& suggestions = player_.windows().mainWindow.列表框显示搜索;
    int count = suggestions.count();
    if (count == 0) return;
    // Example: with 4 items and item 4 selected, Down stays on 4; with item 1, Up stays on 1. Each
    // move also copies the item into the box.
    suggestions.setSelection(std::clamp(suggestions.selection() + step, 1, count));
    copySuggestionToSearchBox();
}

void Search::copySuggestionToSearchBox() {
    MainWindow& main = player_.windows().mainWindow;
    std::string chosen = main.列表框显示搜索.itemText(main.列表框显示搜索.selection());
    // An empty item text leaves the box as it is.
    if (chosen.empty()) return;
    main.编辑框搜索.setColour(ui::kSkinTextColour);
    main.编辑框搜索.setText(chosen);
}

void Search::startSearch() {
    MainWindow& main = player_.windows().mainWindow;
    SearchResultsWindow& results = player_.windows().searchResultsWindow;
    std::string text = typedSearchText();
    // Text that isAcceptableText rejects sends nothing and changes no control.
    if (!isAcceptableText(text)) return;
    main.按钮搜索.setEnabled(false);
    main.编辑框搜索.setEnabled(false);
    main.选择夹副.setCurrent(1);
    // A tab changed by the program brings the paging bar in line as a click does.
    pages_.onCatalogueTabChanged(1);
    session_.sendFields({"搜索", text});
    results.图片框沙漏.setVisible(true);
    results.列表框搜索.setVisible(false);
    results.show();
    // The search controls stay greyed for a second; the UI thread answers meanwhile.
    ui::loop().postAfter(kSearchPauseMs, [&main] {
        main.按钮搜索.setEnabled(true);
        main.编辑框搜索.setEnabled(true);
    });
}

void Search::fillSearchResults(const FieldsReply& reply) {
    auto& list = player_.windows().searchResultsWindow.列表框搜索;
    std::vector<SongRecord> found;
    // Only elements 2 to maxPageRows()+1 are read: with a limit of 50, a reply of 80 elements
    // reads elements 2 to 51. Lines catalogueSong rejects are skipped, so list item n is
    // found[n-1].
    std::size_t last = std::min(reply.count(), maxPageRows() + 1);
    for (std::size_t i = 2; i <= last; ++i) {
        std::optional<SongRecord> song = catalogueSong(reply.element(i));
        if (!song) continue;
        cache_.add(*song);
        found.push_back(*song);
    }
    results_.set(found);
    list.clear();
    for (const SongRecord& song : found) list.addItem(song.title(), list_icon::kAudition);
    // The window is shown through hooks::spawn after results_ and the list are filled.
    hooks::spawn([this] { showSearchResults(); });
}

void Search::showSearchResults() {
    SearchResultsWindow& results = player_.windows().searchResultsWindow;
    // The list replaces the hourglass first: the window turns with the results on it.
    results.图片框沙漏.setVisible(false);
    results.列表框搜索.setVisible(true);
    ui::playFlipAnimation(results, true, results.width(), results.height());
}

std::optional<SongRecord> Search::result(int item) const {
    return results_.read([&](const std::vector<SongRecord>& songs) -> std::optional<SongRecord> {
        // Items count from 1, so item 0 or one past the end gives nothing.
        if (item < 1 || item > static_cast<int>(songs.size())) return std::nullopt;
        return songs[item - 1];
    });
}

void Search::playSearchResult(int item) {
    std::optional<SongRecord> song = result(item);
    if (!song) return;
    auto& list = player_.windows().searchResultsWindow.列表框搜索;
    // exchange stores the new item and returns the old one, whose icon is reset only if the list
    // still has that item.
    int previous = resultRow_.exchange(item);
    if (previous >= 1 && previous <= list.count()) list.setItemIcon(previous, list_icon::kAudition);
    list.setItemIcon(item, list_icon::kAuditionPlaying);
    player_.transport().play(*song, song->title());
}

// A menu item acts on the item right-clicked, while the results still have it.
void Search::downloadMenuSong() {
    std::optional<SongRecord> song = result(menuRow_.load());
    if (!song) return;
    if (!player_.state().loggedIn.load()) {
        ui::skinnedQuestionBox("敬请登录后点击下载，谢谢！", "温馨提示：", {"确认"});
        return;
    }
    // The title is set as markDownloadRow does for a list click, before the purchase or download
    // starts.
    player_.state().currentUser.update([&](UserRecord& u) { u.nextDownloadTitle = song->title(); });
    purchases_.buyOrDownloadSong(*song);
}

void Search::collectMenuSong() {
    std::optional<SongRecord> song = result(menuRow_.load());
    if (!song) return;
    // Here the duplicate check goes by id, where a list click checks by title.
    if (pages_.isIdNotInPlaylist(song->id())) rows_.collectSong(*song);
    else ui::skinnedQuestionBox(song->title() + " 已经收藏", "温馨提示：", {"确认"});
}

}  // namespace vd::online
