/*
 * Joins the album window's track list to the list-play queue. A click only posts a handler. On the
 * queue, that handler finds the song by row, moves the lit headphones icon to that row, looks up
 * the album's name in the chart and passes song and title to the transport.
 */
#include "player/playback/album_window_plays.h"

#include "player/list_cells.h"
#include "player/playback/list_plays.h"
#include "player/playback/transport.h"
#include "player/shared_state.h"
#include "player/windows/album_window.h"

#include <mutex>
#include <optional>

namespace vd {

AlbumWindowPlays::AlbumWindowPlays(AlbumWindow& window, SharedState& state, Transport& transport, ListPlays& plays)
    : window_(window), state_(state), transport_(transport), plays_(plays) {}

void AlbumWindowPlays::bind() {
    // No work is done on the UI thread, because the handler takes listPlayLock, which that thread
    // must not wait for.
    window_.超级列表框专辑.onCellClick = [this](int row, int column) {
        plays_.post([this, row, column] { playAlbumWindowTrack(row, column); });
    };
}

void AlbumWindowPlays::playAlbumWindowTrack(int row, int column) {
    // Held through the whole handler, so list plays from other lists cannot interleave with this
    // song becoming current.
    std::lock_guard hold(plays_.listPlayLock);
    std::optional<SongRecord> song = state_.albumSongs.read([&](const auto& songs) -> std::optional<SongRecord> {
        // A row outside the list, such as 0 or one past a list that shrank, changes nothing, not
        // even the icon.
        if (row < 1 || row > static_cast<int>(songs.size())) return std::nullopt;
        return songs[row - 1];
    });
    if (!song) return;
    auto& list = window_.超级列表框专辑;
    list.setCellIcon(albumSongRow_, song_column::kAudition, list_icon::kAudition);
    albumSongRow_ = row;
    list.setCellIcon(row, song_column::kAudition, list_icon::kAuditionPlaying);
    std::optional<std::string> albumName = state_.albumChart.read([&](const auto& chart) -> std::optional<std::string> {
        for (const AlbumRecord& album : chart)
            if (album.key == song->albumId()) return album.name;
        return std::nullopt;
    });
    // A song whose album is not in the chart is not played.
    if (!albumName) return;
    transport_.play(*song, *albumName + "—" + song->title());
}

}  // namespace vd
