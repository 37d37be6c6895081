/*
 * Turns each "全专属" reply into the shared albumChart and the pictures drawn from it. The reply
 * handler copies the fields and posts the build through CoverFetches under a new chart number. The
 * build merges the reply's album lines into the chart and sorts it, then posts the top-cover loads
 * and the list fill under that number. fillAlbumLists checks that number between covers. Clicks on
 * cover boxes, list items and random-chart items all end in the loader's openAlbum.
 */
#include "online/albums/album_chart.h"

#include "common/hooks.h"
#include "common/text.h"
#include "online/albums/album_line.h"
#include "online/albums/album_window_loader.h"
#include "online/albums/picture_cache.h"
#include "online/session/server_session.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"
#include "player/windows/catalogue_widgets.h"

#include <algorithm>
#include <iterator>

namespace vd::online {
namespace {
constexpr int kCoverBoxes = 6;
}

AlbumChart::AlbumChart(PlayerCore& player, ServerSession& session, PictureCache& cache, AlbumWindowLoader& loader)
    : player_(player), session_(session), cache_(cache), loader_(loader) {}

void AlbumChart::bind() {
    PlayerWindows& w = player_.windows();
    w.randomAlbumChartWindow.onCreate = [this] { initRandomAlbumChartWindow(); };
    w.randomAlbumChartWindow.图标列表框.onItemClick = [this](int item) { openRandomChartAlbum(item); };
    w.mainWindow.图标列表框原创大碟.onItemClick = [this](int item) { openChartListAlbum(item); };
    w.albumWindow.onShown = [this] { showRandomAlbumChart(); };
}

// Copies share their template's handler, so each box is bound by itself.
void AlbumChart::bindCoverBoxes() {
    auto boxes = player_.catalogue().coverBoxes.get();
    // Boxes 1 to 6 are bound; a missing box or one that is not a picture box stays unbound, and
    // the tag is read at click time.
    for (int i = 1; i <= kCoverBoxes; ++i)
        if (auto* box = dynamic_cast<ui::PictureBox*>(ui::findControl(boxes[i].box)))
            box->onClick = [this, box] { openCoverBoxAlbum(static_cast<int>(parseInteger(box->tag()))); };
}

void AlbumChart::addReplyHandlers() {
    session_.dispatch().onFields("全专属", [this](const FieldsReply& r) { onChartReply(r); });
}

void AlbumChart::onChartReply(const FieldsReply& reply) {
    // The copy is shared, so the posted build owns its fields apart from the reply.
    auto fields = std::make_shared<const std::vector<std::string>>(reply.elements);
    // Element 0 is not an album line, so fewer than two elements leave nothing to add.
    if (fields->size() < 2) return;
    // Every reply joins the chart; only the newest one's covers are fetched.
    std::uint64_t chart = fetches_.newChart();
    fetches_.postAlways([this, fields, chart] { buildAlbumChart(fields, chart); });
}

void AlbumChart::buildAlbumChart(const ReplyFields& fields, std::uint64_t chart) {
    std::vector<AlbumRecord> lines;
    for (std::size_t i = 1; i < fields->size(); ++i)
        if (std::optional<AlbumRecord> album = albumLine((*fields)[i])) lines.push_back(std::move(*album));
    // Appending and sorting happen in one guarded update, so readers never see the merged chart
    // unsorted; count is the merged size, not this reply's.
    int count = player_.state().albumChart.update([&](std::vector<AlbumRecord>& chart) {
        chart.insert(chart.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        sortByRank(chart);
        return static_cast<int>(chart.size());
    });
    // At most one cover load per box: a chart of 4 albums posts loads for boxes 1 to 4, and one of
    // 20 albums posts loads for boxes 1 to 6.
    for (int i = 1; i <= std::min(count, kCoverBoxes); ++i) fetches_.post(chart, [this, i] { loadTopCover(i); });
    fetches_.post(chart, [this, chart] { fillAlbumLists(chart); });
}

void AlbumChart::fillAlbumLists(std::uint64_t chart) {
    PlayerWindows& w = player_.windows();
    std::vector<AlbumRecord> albums = player_.state().albumChart.get();
    ui::ImageGroup& covers = player_.catalogue().coverImages;
    auto& chartList = w.mainWindow.图标列表框原创大碟;
    auto& randomList = w.randomAlbumChartWindow.图标列表框;
    // Item k stays album k (album k + 6 on the random chart) whatever came before.
    covers.clear();
    chartList.clear();
    randomList.clear();
    std::vector<ui::Picture> pictures;
    for (const AlbumRecord& album : albums) {
        if (!fetches_.current(chart)) return;  // the newer chart fills the lists again
        // The pictures vector keeps each cover by chart index for reuse in the random list.
        pictures.push_back(ui::Picture::fromBytes(cache_.load(album, PictureKind::Cover, true)));
        covers.add(pictures.back());
        chartList.addItem({pictures.back(), album.name, album.owner});
    }
    // Reached only when the fill ran to the end; until the first full fill, the random chart's
    // offset is 0.
    chartTopCount_ = kCoverBoxes;
    // The random list starts at chart index 6, so with 10 albums it shows albums 7 to 10.
    for (std::size_t i = kCoverBoxes; i < albums.size(); ++i)
        randomList.addItem({pictures[i], albums[i].name, albums[i].introduction});
}

void AlbumChart::loadTopCover(int i) {
    std::optional<AlbumRecord> album =
        player_.state().albumChart.read([&](const auto& chart) -> std::optional<AlbumRecord> {
            if (i < 1 || i > static_cast<int>(chart.size())) return std::nullopt;
            return chart[i - 1];
        });
    if (!album) return;
    // Owners stay in the list once added, so an owner keeps the first box it took.
    bool first = coverOwnersRequested_.update([&](std::vector<std::string>& owners) {
        if (std::find(owners.begin(), owners.end(), album->owner) != owners.end()) return false;
        owners.push_back(album->owner);
        return true;
    });
    if (!first) return;
    ComponentRef ref = player_.catalogue().coverBoxes.get()[i].box;
    ui::Picture cover = ui::Picture::fromBytes(cache_.load(*album, PictureKind::Cover, true));
    if (auto* box = dynamic_cast<ui::PictureBox*>(ui::findControl(ref))) box->setPicture(cover);
    // The number of owners with a box decides how many boxes, from box 1 on, are made visible.
    showCoverBoxes(coverOwnersRequested_.read([](const auto& owners) { return static_cast<int>(owners.size()); }));
}

void AlbumChart::showCoverBoxes(int n) {
    auto boxes = player_.catalogue().coverBoxes.get();
    for (int i = 1; i <= std::min(n, kCoverBoxes); ++i)
        if (ui::Control* box = ui::findControl(boxes[i].box)) box->setVisible(true);
}

void AlbumChart::openCoverBoxAlbum(int box) { loader_.openAlbum(box); }

void AlbumChart::openChartListAlbum(int item) { loader_.openAlbum(item); }

// Before the lists are filled the random chart has no items to click.
void AlbumChart::openRandomChartAlbum(int item) {
    if (item < 1) return;
    loader_.openAlbum(item + chartTopCount_.load());
}

void AlbumChart::initRandomAlbumChartWindow() {
    player_.windows().randomAlbumChartWindow.图标列表框.setLayout({
        {true, {3, 3, 100, 77}},
        {false, {110, 5, 100, 14}},
        {false, {110, 25, 100, 50}},
    });
    player_.catalogue().coverImages.clear();
}

void AlbumChart::showRandomAlbumChart() {
    int count = player_.state().albumChart.read([](const auto& chart) { return static_cast<int>(chart.size()); });
    // A chart of six albums or fewer has nothing for the random window, which then stays hidden.
    if (count > kCoverBoxes) player_.windows().randomAlbumChartWindow.show();
}

}  // namespace vd::online
