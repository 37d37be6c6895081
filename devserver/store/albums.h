// Albums, their songs and the songs users uploaded into them.
#pragma once

#include "devserver/store/rows.h"
#include "devserver/store/store.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vd::devserver::albums {

// Every album with its owner's account name, in id order.
std::vector<AlbumRow> all(Store& store);
std::optional<AlbumRow> find(Store& store, long long id);
std::vector<SongRow> songs(Store& store, long long albumId);

struct UploadedSong {
    long long albumId = 0;
    std::string albumName;
    long long songId = 0;
    std::string title;
};
std::vector<UploadedSong> uploadedBy(Store& store, long long accountId);

struct NewAlbum {
    long long ownerId = 0;
    std::string name;
    std::string intro;
    long long rank = 0;
};
// Writes the album's picture files for its new id and gives their names
// (avatar, cover); nothing when the files could not be written.
using PictureWriter = std::function<std::optional<std::pair<std::string, std::string>>(long long albumId)>;
// Its id, or nothing when the name is taken or the pictures failed; the album
// row exists only together with its pictures.
std::optional<long long> create(Store& store, const NewAlbum& album, const PictureWriter& writePictures);

struct NewSong {
    long long albumId = 0;
    long long uploaderId = 0;  // 0 for none
    int list = 0;
    std::string title;
    std::string duration;
    std::string extension;
    long long price = 0;
};
// Moves the song's file into place under its new id and gives its name
// relative to the data folder; nothing when it could not.
using FilePlacer = std::function<std::optional<std::string>(long long songId)>;
std::optional<long long> addSong(Store& store, const NewSong& song, const FilePlacer& placeFile);

// Removes a song the account uploaded into that album: the stored file it
// named (relative), or nothing when no such song is the account's.
std::optional<std::string> deleteUploadedSong(Store& store, long long accountId, long long albumId, long long songId);

}  // namespace vd::devserver::albums
