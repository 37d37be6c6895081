#include "common/atomic_file.h"
#include "common/file_cause.h"
#include "common/gbk.h"
#include "common/hooks.h"
#include "common/local_file.h"
#include "common/paths.h"
#include "common/settings.h"
#include "platform/crypto/data_cipher.h"
#include "platform/ui/controls/tree_list.h"
#include "platform/ui/desktop.h"
#include "player/list_cells.h"
#include "player/playlist/local_playlists.h"
#include "player/playlist/playlist_text.h"
#include "player/shared_state.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>

namespace vd {
namespace {

// Writes a file's plain text enciphered; nothing when it was written, else why not.
std::optional<FileCause> writeSealed(const std::string& file, const std::string& text) {
    // A folder, FIFO or device at the file's name was put there by someone else:
    // it is not ours to replace.
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return FileCause::NotAFile;
    std::optional<std::string> bytes = gbk::fromUtf8(text);
    std::optional<std::string> sealed =
        bytes ? crypto::encryptData(*bytes, settings::text("playlist.key")) : std::nullopt;
    if (!sealed) return FileCause::NotEnciphered;
    int written = 0;
    if (replaceFileAtomically(file, *sealed, &written)) return std::nullopt;
    return causeOfErrno(written, FileCause::NotWritten);
}

// What reading one of the files found: its plain text (empty when it does not
// exist), or nothing and why.
struct SealedRead {
    std::optional<std::string> text;
    // Not a regular file: left where it is, and never replaced.
    bool notAFile = false;
};

SealedRead readSealed(const std::string& file) {
    LocalFile read = readLocalFile(file, static_cast<std::uint64_t>(settings::integer("files.playlist_max_bytes")));
    switch (read.status) {
    case LocalFileStatus::Missing: return {std::string(), false};
    case LocalFileStatus::NotAFile: return {std::nullopt, true};
    case LocalFileStatus::TooLarge:
    case LocalFileStatus::Unreadable: return {std::nullopt, false};
    case LocalFileStatus::Read: break;
    }
    std::optional<std::string> plain = crypto::decryptData(read.bytes, settings::text("playlist.key"));
    if (!plain) return {std::nullopt, false};
    return {gbk::toUtf8(*plain), false};
}

// Moves a file that could not be read to a dated name beside it, so that the
// next save cannot replace what may still be recovered from it. The new path;
// empty when nothing was there or it could not be moved.
std::string setDamagedFileAside(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return {};
    DateTime now = hooks::localNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".damaged-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    // Several starts within one second each keep their own copy.
    for (int n = 1; n <= 100; ++n) {
        std::string aside = file + stamp + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) continue;
        std::filesystem::rename(file, aside, error);
        return error ? std::string() : aside;
    }
    return {};
}

void reportDamaged(const std::string& name, const SealedRead& read, const std::string& aside) {
    std::string second = read.notAFile ? "\n它不是普通文件，已原样保留，保存播放列表时不会替换它"
                         : aside.empty() ? "\n原文件未能另存，下次保存将覆盖它"
                                         : "\n原文件已另存为：" + aside;
    ui::skinnedMessageBox("播放列表文件已损坏，未能读取：" + name + second);
}

}  // namespace

std::string LocalPlaylists::playlistFile() const { return paths::join(state_.runDirectory, "music.dll"); }
std::string LocalPlaylists::collectedAlbumsFile() const { return paths::join(state_.runDirectory, "music2.dll"); }

// Each collected id with the name its row shows.
std::vector<CollectedAlbum> LocalPlaylists::collectedAlbums() {
    std::vector<std::int32_t> ids = favouriteAlbumIds.get();
    int g = findAlbumGroupRow();
    std::vector<CollectedAlbum> albums;
    for (std::size_t j = 1; j <= ids.size(); ++j)
        albums.push_back({ids[j - 1], tree().cellText(g + static_cast<int>(j), treeColumn(tree_column::kTitle))});
    return albums;
}

void LocalPlaylists::savePlaylists(bool showMessage) {
    std::string failed;
    {
        std::lock_guard files(saveLock_);
        std::string songsText;
        std::string albumsText;
        {
            std::lock_guard lists(playlistLock);
            songsText = formatPlaylistText(playlist.get());
            albumsText = formatAlbumsText(collectedAlbums());
        }
        // Each file that failed on a line of its own, with its cause.
        if (auto cause = writeSealed(playlistFile(), songsText))
            failed += "\nmusic.dll：" + std::string(causeText(*cause));
        if (auto cause = writeSealed(collectedAlbumsFile(), albumsText))
            failed += "\nmusic2.dll：" + std::string(causeText(*cause));
    }
    if (!failed.empty()) ui::skinnedMessageBox("保存失败，请检查是否有360误报情况，感谢支持" + failed);
    else if (showMessage) ui::skinnedMessageBox("保存播放列表成功");
}

void LocalPlaylists::loadPlaylists() {
    SealedRead songs;
    SealedRead albums;
    std::string songsAside;
    std::string albumsAside;
    {
        // No save may land between reading a file and setting it aside.
        std::lock_guard files(saveLock_);
        songs = readSealed(playlistFile());
        if (!songs.text && !songs.notAFile) songsAside = setDamagedFileAside(playlistFile());
        albums = readSealed(collectedAlbumsFile());
        if (!albums.text && !albums.notAFile) albumsAside = setDamagedFileAside(collectedAlbumsFile());
    }
    {
        std::lock_guard lists(playlistLock);
        if (songs.text) addPlaylistEntries(parsePlaylistText(*songs.text));
        if (albums.text) addCollectedAlbums(parseAlbumsText(*albums.text));
        tree().redraw();
    }
    if (!songs.text) reportDamaged("music.dll", songs, songsAside);
    if (!albums.text) reportDamaged("music2.dll", albums, albumsAside);
}

}  // namespace vd
