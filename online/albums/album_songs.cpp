/*
 * Fills the album window from a "某专辑" reply. Each element from 2 on that albumSong accepts becomes
 * a SongRecord, and the set is published as albumSongs. Each song gets a row with its title,
 * duration and an audition icon. The collect picture shows whether the album is already collected.
 */
#include "online/albums/album_songs.h"

#include "common/text.h"
#include "online/catalogue/song_line.h"
#include "online/session/server_session.h"
#include "player/artwork.h"
#include "player/list_cells.h"
#include "player/module.h"
#include "player/playlist/local_playlists.h"
#include "player/shared_state.h"
#include "player/shell/player_windows.h"

namespace vd::online {
AlbumSongs::AlbumSongs(PlayerCore& player, ServerSession& session) : player_(player), session_(session) {}

void AlbumSongs::addReplyHandlers() {
    session_.dispatch().onFields("某专辑", [this](const FieldsReply& r) { fillAlbumSongs(r); });
}

void AlbumSongs::fillAlbumSongs(const FieldsReply& reply) {
    std::vector<SongRecord> songs;
    // Elements run from 2 up to count() inclusive; rejected elements leave no row, so rows match
    // albumSongs by index.
    for (std::size_t i = 2; i <= reply.count(); ++i)
        if (std::optional<SongRecord> song = albumSong(reply.element(i))) songs.push_back(std::move(*song));
    AlbumWindow& w = player_.windows().albumWindow;
    auto& list = w.超级列表框专辑;
    // A play copies its song out of albumSongs, which is replaced whole.
    list.clearRows();
    player_.state().albumSongs.set(songs);
    for (const SongRecord& song : songs) {
        int row = list.addRow({song.title(), song.duration()});
        list.setCellIcon(row, song_column::kAudition, list_icon::kAudition);
    }
    // The album of the last line tells; with no line nothing is collected.
    std::string albumId = songs.empty() ? std::string() : songs.back().albumId();
    bool collected = !player_.playlists().isAlbumNotCollected(static_cast<std::int32_t>(parseInteger(albumId)));
    w.图片框收藏.setPicture(artwork::listIcon(collected ? list_icon::kCollected : list_icon::kCollect));
}

}  // namespace vd::online
