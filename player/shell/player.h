// The player: its windows, the records it shares with its modules, the media
// engines, the transport, the local playlists and the frame, brought up and
// taken down in a fixed order. Modules plug in through player/module.h.
#pragma once

#include "player/media/audio_player.h"
#include "player/media/flv_panel.h"
#include "player/module.h"
#include "player/playback/album_window_plays.h"
#include "player/playback/list_plays.h"
#include "player/playback/transport.h"
#include "player/playback/transport_view.h"
#include "player/playlist/local_playlists.h"
#include "player/shared_state.h"
#include "player/shell/main_window_shell.h"
#include "player/shell/player_windows.h"
#include "player/windows/catalogue_widgets.h"

#include <memory>
#include <string>
#include <vector>

namespace vd {

struct PlayerSetup {
    // The player's folder; empty: the folder of its executable.
    std::string folder;
    // The audio engine; null: the player's own.
    AudioPlayer* audio = nullptr;
    // In the order they bind and start; each must outlive the player.
    std::vector<PlayerModule*> modules;
};

class Player final : public PlayerCore {
public:
    Player(PlayerWindows& windows, PlayerSetup setup = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Binds the windows' handlers, the player's and the modules'; the modules
    // offer their calls. Part of start.
    void bind();
    // The program entry once the UI loop and the desktop are installed: the
    // handlers bound, the networking module's start-up, the main window loaded
    // (its creation handler is initMainWindow). The caller then runs the loop;
    // the main window shows once the start-up is through, which may wait on the
    // server's connect. From here on an orderly end (hooks::endProgram) destroys
    // the main window, so shutDownMainWindow runs.
    void start();
    // The main window's creation handler: every part of the player, in order.
    // The modules' start may go on from the loop; the steps after them follow.
    void initMainWindow();
    // The main window's destruction handler.
    void shutDownMainWindow();
    // The user's own exits ("关闭", "退出"): the modules' userExit, the tray icon
    // removed, then the process ends at once.
    [[noreturn]] void userExit();

    std::string settingsFile() const override;
    const ModuleCalls& calls() const { return calls_; }

    void initMediaEngines();
    void deleteLeftoverZips();
    void fetchServerTime();

    // What the modules reach too.
    PlayerWindows& windows() override { return windows_; }
    SharedState& state() override { return state_; }
    AudioPlayer& audio() override { return audio_; }
    Transport& transport() override { return transport_; }
    LocalPlaylists& playlists() override { return playlists_; }
    ListPlays& listPlays() override { return listPlays_; }
    CatalogueWidgets& catalogue() override { return catalogue_; }
    // The core's own parts.
    FlvPanel& video() { return video_; }
    TransportView& transportView() { return transportView_; }
    AlbumWindowPlays& albumWindowPlays() { return albumWindowPlays_; }
    MainWindowShell& shell() { return shell_; }

private:
    // The modules' start from `next` on, one after the other, then finishStart.
    void startModules(std::size_t next);
    // The clock fetch, the playlists, and the main window shown.
    void finishStart();

    PlayerWindows& windows_;
    SharedState state_;
    std::unique_ptr<AudioPlayer> ownAudio_;
    const std::string folder_;
    const std::vector<PlayerModule*> modules_;
    ModuleCalls calls_;
    AudioPlayer& audio_;
    FlvPanel video_;
    CatalogueWidgets catalogue_;
    ListPlays listPlays_;
    LocalPlaylists playlists_;
    Transport transport_;
    TransportView transportView_;
    AlbumWindowPlays albumWindowPlays_;
    MainWindowShell shell_;
};

}  // namespace vd
