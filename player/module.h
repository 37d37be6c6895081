// How a subsystem plugs into the player: the online client, the downloads with
// the information centre, the launcher refresh. The player core knows this
// interface and never the modules; the program's main lists them.
#pragma once

#include <functional>

namespace vd {

class Player;

// What the player core asks of its modules. Each call is offered by one module
// while it binds and is read-only once the player has started; an empty call
// does nothing.
struct ModuleCalls {
    // A thread body that loads the album window for the album at this 1-based
    // index of the album chart.
    std::function<void(int albumIndex)> openAlbumWindow;
    // Shows the coin top-up panel. UI thread.
    std::function<void()> showTopUpPanel;
};

class PlayerModule {
public:
    virtual ~PlayerModule() = default;

    // Before the main window loads, on the UI thread: binds the handlers and
    // timers of the module's controls and the creation handlers of its satellite
    // windows, and offers its calls.
    virtual void bind(Player& player, ModuleCalls& calls) = 0;
    // The main window's start-up reached the modules: its timers have their
    // intervals and the playlists are not loaded yet. May end the program.
    virtual void started() {}
    // The user chose to quit ("关闭" or "退出"); the process ends right after,
    // with no other handler. UI thread; keep it short.
    virtual void userExit() {}
    // The orderly end: the main window is going away. UI thread.
    virtual void shutDown() {}
    // Then the orderly end waits here, within a bound of the module's, for what
    // shutDown left running on threads of its own. UI thread.
    virtual void awaitShutDown() {}
};

}  // namespace vd
