// "全专属", "某专辑", "某专辑列表", "用户专辑", "建专辑" and "删除歌曲".
#include "common/atomic_file.h"
#include "devserver/protocol/account_rules.h"
#include "devserver/protocol/file_names.h"
#include "devserver/protocol/line_text.h"
#include "devserver/protocol/password_check.h"
#include "devserver/protocol/reply_lines.h"
#include "devserver/protocol/requests.h"
#include "devserver/store/accounts.h"
#include "devserver/store/albums.h"

#include <fstream>
#include <iterator>

namespace vd::devserver::requests {
namespace {

// The client's own limits on a new album's pictures, in bytes.
constexpr std::size_t kCoverLimit = 102400;  // a cover must stay below this
// Both limits are strict: a picture of exactly the limit is refused.
constexpr std::size_t kAvatarLimit = 30720;  // and an avatar below this

// A missing or unreadable file gives an empty string, which createAlbum then refuses.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The account named in a request, when it is the one logged in on this connection.
std::optional<AccountRow> loggedInAs(const ServerContext& c, const Session& s, const std::string& gbkAccount) {
    std::optional<std::string> account = textOf(gbkAccount);
    // accountId 0 marks a connection that is not logged in.
    if (!account || s.accountId == 0) return std::nullopt;
    std::optional<AccountRow> row = accounts::find(c.store, *account);
    // Naming any account other than the logged-in one is refused, even when that account exists.
    if (!row || row->id != s.accountId) return std::nullopt;
    return row;
}

}  // namespace

// The session is not used. The reply is the word followed by one line per album.
void albumChart(const ServerContext& c, Session& s, Replies& out) {
    std::vector<std::string> reply{"全专属"};
    for (const AlbumRow& album : albums::all(c.store)) reply.push_back(albumLine(album, c.web));
    out.fields(reply);
}

void albumSongs(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::vector<std::string> reply{"某专辑"};
    // An id that does not parse gives just the word, with no songs.
    if (std::optional<long long> id = numberOf(a[0]))
        for (const SongRow& song : albums::songs(c.store, *id)) reply.push_back(albumSongLine(song, c.web));
    out.fields(reply);
}

void albumTracks(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::vector<std::string> reply{"某专辑列表"};
    if (std::optional<long long> id = numberOf(a[0]))
        for (const SongRow& song : albums::songs(c.store, *id)) reply.push_back(song.title);
    out.fields(reply);
}

void ownSongs(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::vector<std::string> reply{"用户专辑"};
    std::optional<std::string> account = textOf(a[0]);
    // Needs no login: any account's uploads can be listed. An unknown account gives just the word.
    std::optional<AccountRow> row = account ? accounts::find(c.store, *account) : std::nullopt;
    if (row)
        for (const albums::UploadedSong& song : albums::uploadedBy(c.store, row->id))
            reply.push_back(ownSongLine(song));
    out.fields(reply);
}

void createAlbum(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<AccountRow> owner = loggedInAs(c, s, a[0]);
    std::optional<std::string> name = textOf(a[1]);
    std::optional<std::string> intro = textOf(a[2]);
    std::optional<std::string> avatarExtText = textOf(a[4]);
    std::optional<std::string> coverExtText = textOf(a[6]);
    // Both extensions must map through pictureExtension; an unknown one refuses the album.
    std::optional<std::string> coverExt = coverExtText ? pictureExtension(*coverExtText) : std::nullopt;
    // The picture fields stay raw bytes; only the text fields are converted with textOf.
    const std::string& coverBytes = a[5];
    // A copy, because it may be replaced by the owner's avatar below.
    std::string avatarBytes = a[3];
    std::optional<std::string> avatarExt = avatarExtText ? pictureExtension(*avatarExtText) : std::nullopt;

    // The name must be 11 to 29 GBK bytes and the introduction 11 to 79. The cover must not be
    // empty. An empty avatar is allowed at this point.
    bool fine = owner && name && intro && coverExt && isLineText(*name) && isLineText(*intro) &&
                gbkLengthWithin(*name, 11, 29) && gbkLengthWithin(*intro, 11, 79) && !coverBytes.empty() &&
                coverBytes.size() < kCoverLimit && avatarBytes.size() < kAvatarLimit;
    if (fine && avatarBytes.empty()) {
        // No avatar chosen: the album shows its owner's.
        avatarBytes = readFile(c.store.picturesDir() / owner->avatar);
        // The extension is whatever follows the last dot of the owner's picture name, so
        // "avatar-default.png" gives "png".
        avatarExt = pictureExtension(owner->avatar.substr(owner->avatar.rfind('.') + 1));
    }
    // Checked again after the fallback, so a missing owner picture or an unknown extension refuses
    // the album.
    fine = fine && avatarExt && !avatarBytes.empty();
    std::optional<long long> id;
    if (fine) {
        // Given the new album's id, so the file names carry it: album 7 gets "album-7-avatar.png".
        // It returns nothing when either write fails.
        auto writePictures = [&](long long albumId) -> std::optional<std::pair<std::string, std::string>> {
            const std::string prefix = "album-" + std::to_string(albumId);
            std::pair<std::string, std::string> names{prefix + "-avatar." + *avatarExt, prefix + "-cover." + *coverExt};
            if (!replaceFileAtomically((c.store.picturesDir() / names.first).string(), avatarBytes) ||
                !replaceFileAtomically((c.store.picturesDir() / names.second).string(), coverBytes))
                return std::nullopt;
            return names;
        };
        id = albums::create(c.store, {owner->id, *name, *intro, 0}, writePictures);
    }
    if (!id) {
        c.note("album creation refused");
        out.text("创建失败");
        return;
    }
    c.note("album " + std::to_string(*id) + " created by " + owner->account);
    out.text("创建好|" + std::to_string(*id));
}

void deleteSong(const ServerContext& c, Session& s, Arguments a, Replies& out) {
    std::optional<std::string> account = textOf(a[0]);
    std::optional<std::string> password = textOf(a[1]);
    std::optional<long long> albumId = numberOf(a[2]);
    std::optional<long long> songId = numberOf(a[3]);
    // A malformed request gets no reply at all. Neither does a refused password or a failed
    // deletion below.
    if (!account || !password || !albumId || !songId || !isValidAccountName(*account) || !isValidPassword(*password))
        return;
    std::optional<AccountRow> row = checkPassword(c, s, account, password);
    if (!row) {
        c.note("song deletion refused");
        return;
    }
    // An empty result ends the request without removing any file.
    std::optional<std::string> file = albums::deleteUploadedSong(c.store, row->id, *albumId, *songId);
    if (!file) return;
    const std::filesystem::path path = c.store.fileOf(*file);
    std::error_code ignored;
    // The file is removed only when its path lies inside the uploads folder. A failed removal is
    // ignored.
    if (staysInside(c.store.uploadsDir(), path)) std::filesystem::remove(path, ignored);
    c.note("song " + std::to_string(*songId) + " deleted by " + row->account);
}

}  // namespace vd::devserver::requests
