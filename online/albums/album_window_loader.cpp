/*
 * Loads one album of the shared chart into the album window. openAlbum checks the index and starts
 * loadAlbumWindow on its own thread. Under albumLoadLock_, loadAlbumWindow records the index,
 * sends the "某专辑" request, sets the avatar and cover from the picture cache, fills the related
 * boxes, text and caption, and shows the window; the flip runs after the lock is released.
 * initAlbumWindow builds the related boxes that showRelatedAlbums fills, and openRelatedAlbum maps
 * a box number back to a chart index through relatedAlbumIndexes_. collectAlbum acts on whatever
 * index the last load stored.
 */
#include "online/albums/album_window_loader.h"

#include "common/hooks.h"
#include "common/text.h"
#include "online/albums/picture_cache.h"
#include "online/session/server_session.h"
#include "platform/ui/effects/flip_animation.h"
#include "player/artwork.h"
#include "player/list_cells.h"
#include "player/module.h"
#include "player/playlist/local_playlists.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"
#include "player/windows/catalogue_widgets.h"

#include <mutex>

namespace vd::online {
namespace {

// The template box plus two copies; relatedBoxes_ ends up holding this many pointers.
constexpr int kRelatedBoxCount = 3;
// Horizontal step between the left edges of neighbouring boxes; box 2 sits at first.left + 100 and
// box 3 at first.left + 200.
constexpr int kRelatedSpacing = 100;

// Gives the fallback art whenever the bytes do not decode to a picture, so the window is never
// left without one.
ui::Picture pictureOr(const std::string& bytes, const ui::Picture& fallback) {
    ui::Picture picture = ui::Picture::fromBytes(bytes);
    return picture.empty() ? fallback : picture;
}

}  // namespace

AlbumWindowLoader::AlbumWindowLoader(PlayerCore& player, ServerSession& session, PictureCache& cache)
    : player_(player), session_(session), cache_(cache) {}

void AlbumWindowLoader::bind() {
    AlbumWindow& w = player_.windows().albumWindow;
    w.onCreate = [this] { initAlbumWindow(); };
    // Closing hides this window and the random chart window; what the false result means is left
    // to the window's caller.
    w.onCloseRequest = [this] {
        hideAlbumWindows();
        return false;
    };
    w.图片框收藏.onClick = [this] { collectAlbum(); };
    w.图片框收藏.setBackground(artwork::collectTab());
    w.超级列表框专辑.onMouseEnter = [&w] { w.超级列表框专辑.takeFocus(); };
}

// Chart indexes start at 1: with five albums, index 5 reads chart[4], while 0 and 6 give nullopt.
// The record is copied out under the chart's guard.
std::optional<AlbumRecord> AlbumWindowLoader::album(int index) const {
    return player_.state().albumChart.read([&](const auto& chart) -> std::optional<AlbumRecord> {
        if (index < 1 || index > static_cast<int>(chart.size())) return std::nullopt;
        return chart[index - 1];
    });
}

void AlbumWindowLoader::openAlbum(int index) {
    // This is checked only to avoid a useless thread; loadAlbumWindow looks the album up again,
    // since the chart may change in between.
    if (!album(index)) return;
    hooks::spawn([this, index] { loadAlbumWindow(index); });
}

void AlbumWindowLoader::loadAlbumWindow(int index) {
    std::optional<AlbumRecord> a = album(index);
    if (!a) return;
    AlbumWindow& w = player_.windows().albumWindow;
    {
        // Serialises loads, so two quick opens cannot interleave their pictures, texts and
        // shownAlbumIndex_.
        std::lock_guard hold(albumLoadLock_);
        shownAlbumIndex_ = index;
        // The songs are not returned here; they come later in a "某专辑" reply on the connection's
        // worker.
        session_.sendFields({"某专辑", a->key});
        // store is true for the shown album's avatar and cover, so they are written to the cache;
        // related covers at showRelatedAlbums are only read or fetched.
        w.图片框头像.setPicture(pictureOr(cache_.load(*a, PictureKind::Avatar, true), artwork::albumAvatar()));
        w.窗口专辑EX.setPicture(
            artwork::albumGround(pictureOr(cache_.load(*a, PictureKind::Cover, true), artwork::albumBackground())));
        showRelatedAlbums(index);
        // The whole album is in place before the window turns: the flip shows it,
        // and neither the texts nor the next load wait for the drawing.
        w.标签简介.setText(a->introduction);
        w.setCaption(a->owner + " 个人专辑：" + a->name);
        w.show();
    }
    ui::playFlipAnimation(w, false, w.width(), w.height());
}

// An album of the same owner and the same name counts as the album itself.
void AlbumWindowLoader::showRelatedAlbums(int index) {
    std::optional<AlbumRecord> a = album(index);
    if (!a) return;
    // Every box is hidden and the index list emptied first, so nothing from the previous album
    // stays clickable.
    for (ui::PictureBox* box : relatedBoxes_) box->setVisible(false);
    relatedAlbumIndexes_.set({});
    // The indexes stored below are positions in this copy. With boxes for three and the same
    // owner's other albums at positions 2, 7, 9 and 12, the boxes show 2, 7 and 9.
    std::vector<AlbumRecord> chart = player_.state().albumChart.get();
    std::vector<int> related;
    for (std::size_t j = 0; j < chart.size() && related.size() < relatedBoxes_.size(); ++j) {
        const AlbumRecord& other = chart[j];
        if (other.owner != a->owner || other.name == a->name) continue;
        related.push_back(static_cast<int>(j) + 1);
        // The list is updated after each push, so openRelatedAlbum only ever sees boxes that have
        // already been filled.
        relatedAlbumIndexes_.set(related);
        std::string bytes = cache_.load(other, PictureKind::Cover, false);
        ui::PictureBox* box = relatedBoxes_[related.size() - 1];
        box->setPicture(pictureOr(bytes, artwork::relatedAlbum()));
        box->setVisible(true);
    }
}

// box is the 1-based number bound in initAlbumWindow; any number beyond the albums found does
// nothing.
void AlbumWindowLoader::openRelatedAlbum(int box) {
    std::vector<int> related = relatedAlbumIndexes_.get();
    if (box < 1 || box > static_cast<int>(related.size())) return;
    player_.windows().albumWindow.hide();
    openAlbum(related[box - 1]);
}

void AlbumWindowLoader::collectAlbum() {
    // Before the first load the index is 0, album(0) is nullopt, and a click collects nothing.
    std::optional<AlbumRecord> a = album(shownAlbumIndex_.load());
    if (!a) return;
    player_.windows().albumWindow.图片框收藏.setPicture(artwork::listIcon(list_icon::kCollected));
    // The album key is parsed as an integer and narrowed to 32 bits for the playlist store; it is
    // saved straight away.
    player_.playlists().addCollectedAlbum(static_cast<std::int32_t>(parseInteger(a->key)), a->name);
    player_.playlists().savePlaylists(false);
}

void AlbumWindowLoader::initAlbumWindow() {
    AlbumWindow& w = player_.windows().albumWindow;
    w.图片框收藏.setPicture(artwork::listIcon(list_icon::kCollect));
    ui::Rect first = w.图片框相关EX.rect();
    // Cleared so that creating the window again does not append a second set of pointers.
    relatedBoxes_.clear();
    for (int k = 1; k <= kRelatedBoxCount; ++k) {
        // Box 1 is the designer's template itself; boxes 2 and 3 are copies placed on 分组框相关 at the
        // template's top.
        auto& box = k == 1 ? w.图片框相关EX : static_cast<ui::PictureBox&>(w.copyControl(w.图片框相关EX));
        if (k > 1) box.placeOn(w.分组框相关, 0, first.left + ((k - 1) % 3) * kRelatedSpacing, first.top);
        box.setTag(std::to_string(k));
        // Copies share their template's handler, so each box is bound by itself.
        box.onClick = [this, k] { openRelatedAlbum(k); };
        relatedBoxes_.push_back(&box);
    }
    auto& list = w.超级列表框专辑;
    list.setImages(&player_.catalogue().listIcons);
    list.addColumn({"音乐名称", 230});
    list.addColumn({"时间", 80});
    list.addColumn({"试听", 30, true, 25, 15});
}

void AlbumWindowLoader::hideAlbumWindows() {
    player_.windows().albumWindow.hide();
    player_.windows().randomAlbumChartWindow.hide();
}

}  // namespace vd::online
