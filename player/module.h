// How a subsystem plugs into the player: the online client, the downloads with
// the information centre, the launcher refresh. The player core knows this
// interface and never the modules; the program's main lists them.
#pragma once

#include <functional>
#include <string>

namespace vd {

class AudioPlayer;
class CatalogueWidgets;
class LocalPlaylists;
class Transport;
struct ListPlays;
struct PlayerWindows;
struct SharedState;

// What the player core asks of its modules. Each call is offered by one module
// while it binds and is read-only once the player has started; an empty call
// does nothing.
struct ModuleCalls {
    // A thread body that loads the album window for the album at this 1-based
    // index of the album chart.
    std::function<void(int albumIndex)> openAlbumWindow;
    // Shows the coin top-up panel. UI thread.
    std::function<void()> showTopUpPanel;
    // The log-out empties the lists of the user's own songs, uploads and albums. UI thread.
    std::function<void()> clearUserLists;
};

// What the player core opens to its modules: the windows they fill, the records
// they share with it and the parts of it they call. The player is one; it
// outlives every module, and so does each part it hands out.
class PlayerCore {
public:
    virtual PlayerWindows& windows() = 0;
    virtual SharedState& state() = 0;
    virtual AudioPlayer& audio() = 0;
    virtual Transport& transport() = 0;
    virtual LocalPlaylists& playlists() = 0;
    virtual ListPlays& listPlays() = 0;
    virtual CatalogueWidgets& catalogue() = 0;
    // "配置.ini" in the player's folder, known once the start-up has found the folder.
    virtual std::string settingsFile() const = 0;

protected:
    ~PlayerCore() = default;
};

class PlayerModule {
public:
    virtual ~PlayerModule() = default;

    // Before the main window loads, on the UI thread: binds the handlers and
    // timers of the module's controls and the creation handlers of its satellite
    // windows, and offers its calls.
    virtual void bind(PlayerCore& player, ModuleCalls& calls) = 0;
    // The main window's start-up reached the modules: its timers have their
    // intervals and the playlists are not loaded yet. The start-up goes on,
    // with the next module, when the module calls `goOn` on the UI thread; a
    // module whose start waits on something calls it later from the loop, and
    // one that ends the program never does. UI thread.
    virtual void started(std::function<void()> goOn) { goOn(); }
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
