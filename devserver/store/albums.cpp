/*
 * Reads albums and their songs, and adds or removes albums and songs whose rows depend on files on
 * disk. create and addSong first insert the row, then pass its new id to a callback from the
 * caller that writes or moves the files, then store the returned names and commit. If that naming
 * update or the commit fails, the placed files are removed and the transaction rolls back.
 * deleteUploadedSong removes the song's rows but not its file, whose relative name it returns.
 * Every function holds the database lock the whole time, including while a callback runs.
 */
#include "devserver/store/albums.h"

#include "devserver/store/song_query.h"

namespace vd::devserver::albums {
namespace {

// The join with accounts gives each album its owner's account name; an album whose owner row is
// missing is not returned.
constexpr const char* kAlbumSelect =
    "SELECT a.id, a.owner_id, o.account, a.name, a.intro, a.avatar, a.cover, a.rank "
    "FROM albums a JOIN accounts o ON o.id = a.owner_id ";

AlbumRow readAlbum(const Statement& s) {
    AlbumRow r;
    s.read(r.id, r.ownerId, r.owner, r.name, r.intro, r.avatar, r.cover, r.rank);
    return r;
}

// A file placed for a row that was then not committed.
void removeStored(Store& store, const std::string& relative) {
    // Errors go into `ignored`, so this cleanup never throws.
    std::error_code ignored;
    std::filesystem::remove(store.fileOf(relative), ignored);
}

}  // namespace

std::vector<AlbumRow> all(Store& store) {
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), std::string(kAlbumSelect) + "ORDER BY a.id");
    std::vector<AlbumRow> out;
    while (s.next()) out.push_back(readAlbum(s));
    return out;
}

std::optional<AlbumRow> find(Store& store, long long id) {
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), std::string(kAlbumSelect) + "WHERE a.id = ?");
    s.bind(1, id);
    if (!s.next()) return std::nullopt;
    return readAlbum(s);
}

std::vector<SongRow> songs(Store& store, long long albumId) {
    std::lock_guard guard(store.db().lock());
    Statement s(store.db(), songSelect() + "WHERE s.album_id = ? ORDER BY s.id");
    s.bind(1, albumId);
    std::vector<SongRow> out;
    while (s.next()) out.push_back(readSong(s));
    return out;
}

std::vector<UploadedSong> uploadedBy(Store& store, long long accountId) {
    std::lock_guard guard(store.db().lock());
    // The join drops songs whose album_id is NULL, so only songs uploaded into an album are
    // listed.
    Statement s(store.db(),
                "SELECT a.id, a.name, s.id, s.title FROM songs s JOIN albums a ON a.id = s.album_id "
                "WHERE s.uploader_id = ? ORDER BY s.id");
    s.bind(1, accountId);
    std::vector<UploadedSong> out;
    while (s.next()) out.push_back({s.integer(0), s.text(1), s.integer(2), s.text(3)});
    return out;
}

std::optional<long long> create(Store& store, const NewAlbum& album, const PictureWriter& writePictures) {
    std::lock_guard guard(store.db().lock());
    Transaction t(store.db());
    if (!t.began()) return std::nullopt;
    // avatar and cover start empty because the pictures can only be named once the new id exists.
    Statement insert(store.db(),
                     "INSERT INTO albums(owner_id, name, intro, avatar, cover, rank, created_at) "
                     "VALUES(?, ?, ?, '', '', ?, ?)");
    insert.bind(1, album.ownerId).bind(2, album.name).bind(3, album.intro).bind(4, album.rank).bind(5, nowText());
    if (!insert.run()) return std::nullopt;
    const long long id = store.db().lastInsertId();
    // The writer runs inside the open transaction, so other connections cannot see the new row
    // yet.
    auto pictures = writePictures(id);
    // Returning here rolls back the insert, so no album row is left without pictures.
    if (!pictures) return std::nullopt;
    Statement name(store.db(), "UPDATE albums SET avatar = ?, cover = ? WHERE id = ?");
    name.bind(1, pictures->first).bind(2, pictures->second).bind(3, id);
    if (!name.run() || !t.commit()) {
        // Picture names are stored relative to pictures/, so adding the same prefix rebuilds their
        // paths for removal.
        removeStored(store, "pictures/" + pictures->first);
        removeStored(store, "pictures/" + pictures->second);
        return std::nullopt;
    }
    return id;
}

std::optional<long long> addSong(Store& store, const NewSong& song, const FilePlacer& placeFile) {
    std::lock_guard guard(store.db().lock());
    Transaction t(store.db());
    if (!t.began()) return std::nullopt;
    // NULLIF turns 0 into NULL, so an album id or uploader id of 0 stores no reference at all.
    Statement insert(store.db(),
                     "INSERT INTO songs(list, album_id, title, duration, added_at, file, extension, price, "
                     "uploader_id) VALUES(?, NULLIF(?, 0), ?, ?, ?, '', ?, ?, NULLIF(?, 0))");
    insert.bind(1, song.list).bind(2, song.albumId).bind(3, song.title).bind(4, song.duration);
    insert.bind(5, nowText()).bind(6, song.extension).bind(7, song.price).bind(8, song.uploaderId);
    if (!insert.run()) return std::nullopt;
    const long long id = store.db().lastInsertId();
    // The returned name is relative to the data folder, for example uploads/3/57.mp3.
    std::optional<std::string> file = placeFile(id);
    if (!file) return std::nullopt;
    Statement name(store.db(), "UPDATE songs SET file = ? WHERE id = ?");
    name.bind(1, *file).bind(2, id);
    if (!name.run() || !t.commit()) {
        // By now the file is in its final place, so without this a failed commit would leave a
        // file that no row names.
        removeStored(store, *file);
        return std::nullopt;
    }
    return id;
}

std::optional<std::string> deleteUploadedSong(Store& store, long long accountId, long long albumId, long long songId) {
    std::lock_guard guard(store.db().lock());
    Transaction t(store.db());
    if (!t.began()) return std::nullopt;
    // All three conditions must match, so an account can delete only its own upload, and only from
    // the album it names.
    Statement find(store.db(), "SELECT file FROM songs WHERE id = ? AND album_id = ? AND uploader_id = ?");
    find.bind(1, songId).bind(2, albumId).bind(3, accountId);
    if (!find.next()) return std::nullopt;
    std::string file = find.text(0);
    Statement drop(store.db(), "DELETE FROM songs WHERE id = ?");
    drop.bind(1, songId);
    // Usage counts and purchases of the song are deleted in the same transaction as the song, so
    // none are left pointing at a removed id.
    Statement counts(store.db(), "DELETE FROM usage_counts WHERE song_id = ?");
    counts.bind(1, songId);
    Statement bought(store.db(), "DELETE FROM purchases WHERE song_id = ?");
    bought.bind(1, songId);
    if (!drop.run() || !counts.run() || !bought.run() || !t.commit()) return std::nullopt;
    // The file is not deleted here; the caller gets its relative name to remove after the commit.
    return file;
}

}  // namespace vd::devserver::albums
