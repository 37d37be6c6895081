/*
 * Seeds a fresh data folder. seedContent writes the generated media files, then the pictures, then
 * hashes every planned password, and only after that inserts all rows in one database transaction.
 * Rows name the files, so the files are written first. A failure at any step returns false, with a
 * message in *error when error is not null. The content_state row is inserted in the same
 * transaction, so it exists only if all the content committed.
 */
#include "devserver/content/seed_content.h"

#include "common/atomic_file.h"
#include "devserver/content/content_plan.h"
#include "devserver/content/seed_pictures.h"
#include "devserver/content/tone_file.h"
#include "devserver/store/password_hash.h"

#include <cstdio>
#include <map>

namespace vd::devserver {
namespace {

constexpr const char* kDefaultAvatar = "avatar-default.png";

std::string durationText(double seconds) {
    // Rounded to whole seconds: 65.4 gives 65, written "01:05".
    const int s = static_cast<int>(seconds + 0.5);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
    return text;
}

// Keeps the dot: "tone-a.mp3" gives ".mp3". Every planned file name has one, which this needs,
// since rfind would otherwise give npos.
std::string extensionOf(std::string_view file) { return std::string(file.substr(file.rfind('.'))); }

bool writeMedia(Store& store, std::string* error) {
    for (const plan::Media& m : plan::media()) {
        const ToneSpec spec{std::string(m.container), std::string(m.encoder), m.seconds, m.frequency, m.withVideo};
        if (!writeToneFile(store.mediaDir() / m.file, spec)) {
            if (error) *error = "cannot generate " + std::string(m.file) + " (this FFmpeg lacks " + spec.encoder + "?)";
            return false;
        }
    }
    return true;
}

bool writePicture(Store& store, const std::string& name, const std::optional<std::string>& bytes, std::string* error) {
    if (bytes && replaceFileAtomically((store.picturesDir() / name).string(), *bytes)) return true;
    if (error) *error = "cannot generate the picture " + name;
    return false;
}

std::string avatarName(long long accountId) { return "avatar-" + std::to_string(accountId) + ".png"; }

bool writePictures(Store& store, std::string* error) {
    // The default avatar is drawn with seed 0, and each account's avatar from its id; 10001 picks
    // palette entry 1.
    if (!writePicture(store, kDefaultAvatar, avatarPicture(0), error)) return false;
    for (const plan::Account& a : plan::accounts())
        if (!writePicture(store, avatarName(a.id), avatarPicture(a.id), error)) return false;
    for (const plan::Album& a : plan::albums()) {
        const std::string prefix = "album-" + std::to_string(a.id);
        // An album's avatar is its owner's avatar drawn again from the owner's id, so it matches
        // that account's own avatar file.
        if (!writePicture(store, prefix + "-avatar.png", avatarPicture(plan::account(a.owner).id), error) ||
            !writePicture(store, prefix + "-cover.jpg", coverPicture(a.id), error))
            return false;
    }
    return true;
}

bool insertRows(Store& store, const std::map<long long, std::string>& hashes) {
    Database& db = store.db();
    // The whole transaction runs under the database lock, and any failed insert returns before the
    // commit.
    std::lock_guard guard(db.lock());
    Transaction t(db);
    if (!t.began()) return false;
    const std::string now = nowText();
    for (const plan::Account& a : plan::accounts()) {
        Statement s(db,
                    "INSERT INTO accounts(id, account, password_hash, email, coins, online_hours, registered_at, "
                    "last_login_at, avatar) VALUES(?, ?, ?, ?, ?, ?, ?, '', ?)");
        s.bind(1, a.id).bind(2, a.account).bind(3, hashes.at(a.id)).bind(4, a.email).bind(5, a.coins);
        s.bind(6, a.onlineHours).bind(7, now).bind(8, avatarName(a.id));
        if (!s.run()) return false;
    }
    for (const plan::Album& a : plan::albums()) {
        const std::string prefix = "album-" + std::to_string(a.id);
        Statement s(db,
                    "INSERT INTO albums(id, owner_id, name, intro, avatar, cover, rank, created_at) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, a.id).bind(2, plan::account(a.owner).id).bind(3, a.name).bind(4, a.intro);
        s.bind(5, prefix + "-avatar.png").bind(6, prefix + "-cover.jpg").bind(7, a.rank).bind(8, now);
        if (!s.run()) return false;
    }
    for (const plan::Song& song : plan::songs()) {
        const plan::Media& m = plan::media()[static_cast<std::size_t>(song.media)];
        // Album ids run 1 to 8 in kAlbums order, so albumId - 1 indexes the table; catalogue songs
        // get uploader 0.
        const long long uploader = song.albumId ? plan::account(plan::albums()[song.albumId - 1].owner).id : 0;
        Statement s(db,
                    "INSERT INTO songs(id, list, album_id, title, duration, added_at, file, extension, price, "
                    "uploader_id) VALUES(?, ?, NULLIF(?, 0), ?, ?, ?, ?, ?, ?, NULLIF(?, 0))");
        s.bind(1, song.id).bind(2, song.list).bind(3, song.albumId).bind(4, song.title);
        s.bind(5, durationText(m.seconds)).bind(6, now).bind(7, "media/" + std::string(m.file));
        s.bind(8, extensionOf(m.file)).bind(9, song.price).bind(10, uploader);
        if (!s.run()) return false;
    }
    for (const plan::Purchase& p : plan::purchases()) {
        Statement s(db, "INSERT INTO purchases(account_id, song_id, bought_at) VALUES(?, ?, ?)");
        s.bind(1, plan::account(p.account).id).bind(2, p.songId).bind(3, now);
        if (!s.run()) return false;
    }
    Statement done(db, "INSERT INTO content_state(id, generated_at) VALUES(1, ?)");
    done.bind(1, now);
    return done.run() && t.commit();
}

}  // namespace

bool seedContent(Store& store, std::string* error) {
    if (!writeMedia(store, error) || !writePictures(store, error)) return false;
    std::map<long long, std::string> hashes;
    for (const plan::Account& a : plan::accounts()) {
        hashes[a.id] = hashPassword(a.password);
        // An empty hash is read as a failure to get random bytes for the salt.
        if (hashes[a.id].empty()) {
            if (error) *error = "no random bytes for the password salts";
            return false;
        }
    }
    if (!insertRows(store, hashes)) {
        if (error) *error = "cannot write the generated content into the database";
        return false;
    }
    return true;
}

}  // namespace vd::devserver
