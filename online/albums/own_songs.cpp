/*
 * Keeps the manage list and ownAlbumSongs_ row for row. Each "用户专辑" reply rebuilds both under
 * lock_. A right click removes a song: it copies the selected row's keys, asks for confirmation,
 * and sends "删除歌曲" with the current user's account. After a successful send, it removes whichever
 * row still holds those keys.
 */
#include "online/albums/own_songs.h"

#include "common/text.h"
#include "online/session/server_session.h"
#include "platform/ui/desktop.h"
#include "player/module.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

#include <algorithm>
#include <optional>

namespace vd::online {
namespace {
// Two shown texts followed by the song's two keys.
constexpr std::size_t kOwnSongParts = 4;
// The cell whose text names the song in the confirmation box.
constexpr int kAlbumColumn = 2;
}  // namespace

OwnSongs::OwnSongs(PlayerCore& player, ServerSession& session) : player_(player), session_(session) {}

void OwnSongs::bind() {
    player_.windows().infoCenterWindow.超级列表框音乐管理.onRightClick = [this](int, int) { deleteOwnSong(); };
}

void OwnSongs::addReplyHandlers() {
    session_.dispatch().onFields("用户专辑", [this](const FieldsReply& r) { fillOwnSongs(r); });
}

void OwnSongs::fillOwnSongs(const FieldsReply& reply) {
    auto& list = player_.windows().infoCenterWindow.超级列表框音乐管理;
    // Held across the clear and the whole refill, so deleteOwnSong never sees rows and keys out of
    // step.
    std::lock_guard hold(lock_);
    ownAlbumSongs_.clear();
    list.clearRows();
    for (std::size_t k = 2; k <= reply.count(); ++k) {
        std::vector<std::string> parts = splitText(reply.element(k), "|");
        if (parts.size() < kOwnSongParts) continue;
        list.addRow({std::to_string(ownAlbumSongs_.size() + 1), parts[0], parts[1]});
        ownAlbumSongs_.push_back({parts[2], parts[3]});
    }
}

void OwnSongs::deleteOwnSong() {
    auto& list = player_.windows().infoCenterWindow.超级列表框音乐管理;
    int row = list.selection();
    std::optional<UploadedSongRecord> song;
    std::string album;
    {
        std::lock_guard hold(lock_);
        // Rows are 1-based; if the list's row count no longer matches the keys, nothing is
        // deleted.
        if (row < 1 || row > static_cast<int>(ownAlbumSongs_.size()) ||
            list.rowCount() != static_cast<int>(ownAlbumSongs_.size()))
            return;
        // The keys are copied so the lock can be released before the modal box.
        song = ownAlbumSongs_[row - 1];
        album = list.cellText(row, kAlbumColumn);
    }
    if (ui::skinnedMessageBox("确定删除 " + album + "？ 删除后将无法恢复", ui::box_style::kOkCancel, "告警 :") !=
        ui::box_button::kOk)
        return;
    UserRecord user = player_.state().currentUser.get();
    // A send result of 0 counts as not sent, and the row stays.
    if (session_.sendFields({"删除歌曲", user.account, user.password, song->key1, song->key2}) == 0) return;
    // A reply may have refilled the list while the question was open: the song's own row goes.
    std::lock_guard hold(lock_);
    // The selected row is used if it still holds the same keys; otherwise the keys are searched
    // for, and the first match goes.
    auto at = row <= static_cast<int>(ownAlbumSongs_.size()) && ownAlbumSongs_[row - 1] == *song
                  ? ownAlbumSongs_.begin() + (row - 1)
                  : std::find(ownAlbumSongs_.begin(), ownAlbumSongs_.end(), *song);
    if (at == ownAlbumSongs_.end()) return;
    // The vector position converts back to the list's 1-based row.
    list.removeRow(static_cast<int>(at - ownAlbumSongs_.begin()) + 1);
    ownAlbumSongs_.erase(at);
}

std::vector<UploadedSongRecord> OwnSongs::ownAlbumSongs() const {
    std::lock_guard hold(lock_);
    return ownAlbumSongs_;
}

}  // namespace vd::online
