// The player's main window with its catalogue widgets and the playlists bound,
// headless, with empty lists; helpers to read the files back and to restart.
#pragma once

#include "common/gbk.h"
#include "common/settings.h"
#include "platform/crypto/data_cipher.h"
#include "platform/ui/controls/tree_list.h"
#include "tests/player/shell/player_fixture.h"

#include <optional>
#include <string>
#include <vector>

namespace vd::test {

class PlaylistFixture : public PlayerFixture {
protected:
    PlaylistFixture() {
        settings::set("audio.driver", "dummy");
        bringUp();
    }
    ~PlaylistFixture() override {
        player->audio().free();
        settings::resetToDefaults();
    }

    // A fresh player with its catalogue widgets and playlists bound, lists empty.
    void bringUp(PlayerSetup setup = {}) {
        if (player) player->audio().free();
        makePlayer(std::move(setup));
        player->audio().init();
        player->catalogue().setUp(windows->mainWindow);
        player->playlists().bind();
    }

    // A new run of the player over the same folder: fresh windows and lists, then the files.
    void restart() {
        bringUp();
        lists().loadPlaylists();
    }

    LocalPlaylists& lists() { return player->playlists(); }
    ui::TreeList& tree() { return windows->mainWindow.树形列表框歌曲专辑; }
    int column(int i) { return player->catalogue().treeColumns[i]; }
    std::string cell(int row, int i) { return tree().cellText(row, column(i)); }
    int icon(int row, int i) { return tree().cellIcon(row, column(i)); }

    // Appends an entry the way collecting a catalogue song does.
    void collectSong(const SongRecord& song, int isNet = 1) {
        std::lock_guard hold(lists().playlistLock);
        lists().playlist.update([&](auto& songs) { songs.push_back(song); });
        lists().addPlaylistRow(song.f3, isNet);
    }
    static SongRecord localSong(std::string title, std::string path) {
        SongRecord s;
        s.f3 = std::move(title);
        s.f4 = "01:00";
        s.f8 = std::move(path);
        return s;
    }

    // A file's plain text, or nothing when it does not decipher.
    static std::optional<std::string> plainText(const std::string& file) {
        auto plain = crypto::decryptData(readAll(file), settings::text("playlist.key"));
        if (!plain) return std::nullopt;
        return gbk::toUtf8(*plain);
    }

    std::vector<std::string> boxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : desktop.boxes()) texts.push_back(box.text);
        return texts;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const SongRecord& s : lists().playlist.get()) out.push_back(s.f3);
        return out;
    }
};

}  // namespace vd::test
