/*
 * Song rows come from one SELECT whose twelve columns readSong reads back in the same order.
 */
#include "devserver/store/song_query.h"

namespace vd::devserver {

std::string songSelect() {
    return "SELECT s.id, s.list, IFNULL(s.album_id, 0), s.title, s.duration, "
           "IFNULL((SELECT count FROM usage_counts WHERE action = '试听' AND song_id = s.id), 0), "
           "IFNULL((SELECT count FROM usage_counts WHERE action = '收藏' AND song_id = s.id), 0), "
           "s.added_at, s.file, s.extension, s.price, IFNULL(s.uploader_id, 0) FROM songs s ";
}

SongRow readSong(const Statement& s) {
    SongRow r;
    s.read(r.id, r.list, r.albumId, r.title, r.duration, r.auditions, r.collects, r.addedAt, r.file, r.extension,
           r.price, r.uploaderId);
    return r;
}

}  // namespace vd::devserver
