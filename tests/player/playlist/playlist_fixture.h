// The player's main window with its catalogue widgets and the playlists bound,
// headless, with empty lists; helpers to read the files back and to restart.
#pragma once

#include "common/gbk.h"
#include "common/settings.h"
#include "platform/crypto/data_cipher.h"
#include "platform/ui/controls/tree_list.h"
#include "player/catalogue_widgets.h"
#include "player/media/audio_player.h"
#include "player/playback/playback_state.h"
#include "player/playlist/bind_playlists.h"
#include "player/playlist/playlist_files.h"
#include "player/playlist/playlist_rows.h"
#include "player/playlist/playlist_state.h"
#include "tests/player/shell/player_fixture.h"

#include <optional>
#include <string>
#include <vector>

namespace vd::test {

class PlaylistFixture : public PlayerFixture {
protected:
    PlaylistFixture() {
        settings::set("audio.driver", "dummy");
        audioPlayer.init();
        clearLists();
        bringUp();
    }
    ~PlaylistFixture() override {
        audioPlayer.free();
        clearLists();
        settings::resetToDefaults();
    }

    static void clearLists() {
        playlist.set({});
        favouriteAlbumIds.set({});
        albumChart.set({});
        hoverRow = 0;
        currentIndex = 0;
        switchInProgress = 0;
    }

    void bringUp() {
        setUpCatalogueWidgets(windows->mainWindow);
        bindPlaylists();
    }

    // A new run of the player over the same folder: fresh windows and lists, then the files.
    void restart() {
        setWindows(nullptr);
        windows = std::make_unique<PlayerWindows>();
        setWindows(windows.get());
        clearLists();
        bringUp();
        loadPlaylists();
    }

    ui::TreeList& tree() { return windows->mainWindow.树形列表框歌曲专辑; }
    std::string cell(int row, int column) { return tree().cellText(row, treeColumns[column]); }
    int icon(int row, int column) { return tree().cellIcon(row, treeColumns[column]); }

    // Appends an entry the way collecting a catalogue song does.
    static void collectSong(const SongRecord& song, int isNet = 1) {
        std::lock_guard lists(playlistLock);
        playlist.update([&](auto& songs) { songs.push_back(song); });
        addPlaylistRow(song.f3, isNet);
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
        for (const SongRecord& s : playlist.get()) out.push_back(s.f3);
        return out;
    }
};

}  // namespace vd::test
