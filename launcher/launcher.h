// The launcher: the program the user starts. It refuses to start beside a
// running player, records itself in "sn" for the player's side of the
// handshake, and has the player updated and started; then it stays idle until
// the player ends it.
#pragma once

#include "launcher/launcher_paths.h"
#include "launcher/player_update.h"
#include "launcher/updater_window.h"

namespace vd::launcher {

struct LauncherSetup {
    // The software folder; empty: the folder of the launcher's executable.
    std::string folder;
    // How the player is started; empty: detached, without a shell.
    StartProgram startProgram;
};

class Launcher {
public:
    Launcher(UpdaterWindow& window, http::DownloadEngine& engine, LauncherSetup setup = {});

    // The program entry once the UI loop and the desktop are installed: the
    // globals, the clean-up of an orderly end, the window loaded (its creation
    // handler is checkPlayerRunning) and shown. The caller then runs the loop.
    void start();
    // The window's creation handler: the launcher's side of the handshake.
    void checkPlayerRunning();

    PlayerUpdate& update() { return update_; }

private:
    UpdaterWindow& window_;
    const LauncherPaths paths_;
    PlayerUpdate update_;
};

}  // namespace vd::launcher
