/*
 * Drives the info centre's album pages. The buttons switch the tab control to the create, choose
 * and upload pages, and confirming copies the chosen album's name onto the upload page. Choosing
 * an album empties the upload queue. If the album's id is found among the chart keys, it asks the
 * account for the album's tracks and fetches its cover on a spawned thread. The "某专辑列表" reply then
 * fills the upload queue row by row.
 */
#include "online/albums/own_albums.h"

#include "common/hooks.h"
#include "online/account/account.h"
#include "online/albums/picture_cache.h"
#include "online/session/server_session.h"
#include "online/upload/upload_queue.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <optional>

namespace vd::online {
namespace {
// The panel's pages as the tab control counts them, from 1.
constexpr int kCreatePage = 2;
// The page with the album choice.
constexpr int kChoosePage = 3;
// The upload page that confirmOwnAlbum ends on.
constexpr int kUploadPage = 4;
}  // namespace

OwnAlbums::OwnAlbums(PlayerCore& player, ServerSession& session, Account& account, UploadQueue& queue)
    : player_(player), session_(session), account_(account), queue_(queue) {}

void OwnAlbums::bind() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    info.超级按钮创建新专辑.onClick = [this] { showCreateAlbumPage(); };
    info.超级按钮创建新专辑1.onClick = [this] { showChooseAlbumPage(); };
    info.超级按钮确定专辑.onClick = [this] { confirmOwnAlbum(); };
    info.组合框专辑.onSelectionChanged = [this] { onOwnAlbumChosen(); };
}

void OwnAlbums::addReplyHandlers() {
    session_.dispatch().onFields("某专辑列表", [this](const FieldsReply& r) { fillOwnAlbumTracks(r); });
}

void OwnAlbums::showCreateAlbumPage() { player_.windows().infoCenterWindow.高级选择夹1.setCurrent(kCreatePage); }

void OwnAlbums::showChooseAlbumPage() { player_.windows().infoCenterWindow.高级选择夹1.setCurrent(kChoosePage); }

void OwnAlbums::confirmOwnAlbum() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    int chosen = info.组合框专辑.selection();
    std::vector<ui::ComboItem> albums = info.组合框专辑.items();
    // With no valid selection, the name is empty and the label shows only its prefix.
    std::string name = chosen >= 0 && chosen < static_cast<int>(albums.size()) ? albums[chosen].text : std::string();
    info.透明标签所选专辑.setText("对应专辑：" + name);
    info.高级选择夹1.setCurrent(kUploadPage);
}

// An album created in this run is not in the chart: it has no tracks to show yet.
void OwnAlbums::onOwnAlbumChosen() {
    InfoCenterWindow& info = player_.windows().infoCenterWindow;
    // The queue is emptied before any check, so even a choice that is not in the chart leaves the
    // upload list empty.
    queue_.clear();
    int chosen = info.组合框专辑.selection();
    std::vector<ui::ComboItem> albums = info.组合框专辑.items();
    if (chosen < 0 || chosen >= static_cast<int>(albums.size())) return;
    long long id = albums[chosen].data;
    // The combo item's number is matched as decimal text against the chart keys; id 12 matches the
    // key "12" only.
    std::string key = std::to_string(id);
    int index = player_.state().albumChart.read([&](const auto& chart) {
        for (std::size_t j = 0; j < chart.size(); ++j)
            if (chart[j].key == key) return static_cast<int>(j) + 1;
        return 0;
    });
    // 0 means not found, since chart positions start at 1.
    if (index == 0) return;
    account_.requestOwnAlbumTracks(id);
    // The track request goes out first; the cover is fetched off the UI thread.
    hooks::spawn([this, index] { loadAlbumCover(index); });
}

void OwnAlbums::loadAlbumCover(int index) {
    // The URL is read again by index, because the chart may have changed since the choice.
    std::optional<std::string> url =
        player_.state().albumChart.read([&](const auto& chart) -> std::optional<std::string> {
            if (index < 1 || index > static_cast<int>(chart.size())) return std::nullopt;
            return chart[index - 1].coverUrl;
        });
    if (!url) return;
    // It goes through fetchPicture rather than the cache, so the cover is downloaded on every
    // choice.
    player_.windows().infoCenterWindow.图片框封面.setPicture(ui::Picture::fromBytes(fetchPicture(*url)));
}

void OwnAlbums::fillOwnAlbumTracks(const FieldsReply& reply) {
    // The loop runs from element 2 through count inclusive, so the first element is never treated
    // as a track row.
    for (std::size_t i = 2; i <= reply.count(); ++i) queue_.addTrackRow(reply.element(i));
}

}  // namespace vd::online
