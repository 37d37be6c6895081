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
    r.id = s.integer(0);
    r.list = static_cast<int>(s.integer(1));
    r.albumId = s.integer(2);
    r.title = s.text(3);
    r.duration = s.text(4);
    r.auditions = s.integer(5);
    r.collects = s.integer(6);
    r.addedAt = s.text(7);
    r.file = s.text(8);
    r.extension = s.text(9);
    r.price = s.integer(10);
    r.uploaderId = s.integer(11);
    return r;
}

}  // namespace vd::devserver
