#include "common/atomic_file.h"
#include "common/gbk.h"
#include "common/hooks.h"
#include "common/paths.h"
#include "common/settings.h"
#include "platform/crypto/data_cipher.h"
#include "platform/ui/controls/tree_list.h"
#include "platform/ui/desktop.h"
#include "player/list_cells.h"
#include "player/playlist/local_playlists.h"
#include "player/playlist/playlist_text.h"
#include "player/shared_state.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

namespace vd {
namespace {

bool writeSealed(const std::string& file, const std::string& text) {
    std::optional<std::string> bytes = gbk::fromUtf8(text);
    if (!bytes) return false;
    std::optional<std::string> sealed = crypto::encryptData(*bytes, settings::text("playlist.key"));
    return sealed && replaceFileAtomically(file, *sealed);
}

// The plain text of a file; empty text when it does not exist; nothing when it
// cannot be read or deciphered.
std::optional<std::string> readSealed(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return error ? std::nullopt : std::optional<std::string>(std::string());
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string sealed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    std::optional<std::string> plain = crypto::decryptData(sealed, settings::text("playlist.key"));
    if (!plain) return std::nullopt;
    return gbk::toUtf8(*plain);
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

void reportDamaged(const std::string& name, const std::string& aside) {
    ui::skinnedMessageBox("播放列表文件已损坏，未能读取：" + name +
                          (aside.empty() ? "\n原文件未能另存，下次保存将覆盖它" : "\n原文件已另存为：" + aside));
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
    bool written = false;
    {
        std::lock_guard files(saveLock_);
        std::string songsText;
        std::string albumsText;
        {
            std::lock_guard lists(playlistLock);
            songsText = formatPlaylistText(playlist.get());
            albumsText = formatAlbumsText(collectedAlbums());
        }
        bool songsWritten = writeSealed(playlistFile(), songsText);
        bool albumsWritten = writeSealed(collectedAlbumsFile(), albumsText);
        written = songsWritten && albumsWritten;
    }
    if (!written) ui::skinnedMessageBox("保存失败，请检查是否有360误报情况，感谢支持");
    else if (showMessage) ui::skinnedMessageBox("保存播放列表成功");
}

void LocalPlaylists::loadPlaylists() {
    std::optional<std::string> songsText;
    std::optional<std::string> albumsText;
    std::string songsAside;
    std::string albumsAside;
    {
        // No save may land between reading a file and setting it aside.
        std::lock_guard files(saveLock_);
        songsText = readSealed(playlistFile());
        if (!songsText) songsAside = setDamagedFileAside(playlistFile());
        albumsText = readSealed(collectedAlbumsFile());
        if (!albumsText) albumsAside = setDamagedFileAside(collectedAlbumsFile());
    }
    {
        std::lock_guard lists(playlistLock);
        if (songsText) {
            for (SongRecord& song : parsePlaylistText(*songsText)) {
                std::string title = song.title();
                bool isNetwork = paths::isNetworkPath(song.altUrl());
                playlist.update([&](auto& songs) { songs.push_back(std::move(song)); });
                addPlaylistRow(title, isNetwork);
            }
        }
        if (albumsText)
            for (const CollectedAlbum& album : parseAlbumsText(*albumsText)) addCollectedAlbum(album.id, album.name);
        tree().redraw();
    }
    if (!songsText) reportDamaged("music.dll", songsAside);
    if (!albumsText) reportDamaged("music2.dll", albumsAside);
}

}  // namespace vd
