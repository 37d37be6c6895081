// What the start-up and the frame call in parts of the player that are built
// elsewhere: each is filled in by the code that owns it, and an empty one does
// nothing.
#pragma once

#include <functional>

namespace vd {

struct LaterParts {
    // Album window: a thread body that loads the window for the album at this
    // 1-based index of `albumChart`.
    std::function<void(int albumIndex)> openAlbumWindow;
    // Account and session.
    std::function<void()> loadSavedLogin;
    std::function<void()> connectToServer;
    std::function<void()> showTopUpPanel;
    std::function<void()> reportOnlineTime;
    std::function<void()> disconnectFromServer;
    // Creation handlers of satellite windows owned elsewhere.
    std::function<void()> initAlbumWindow;
    std::function<void()> initInfoCenterWindow;
    std::function<void()> initRandomAlbumChartWindow;
    std::function<void()> initLauncherUpdateWindow;
};

LaterParts& laterParts();

inline void callIfBuilt(const std::function<void()>& part) {
    if (part) part();
}

}  // namespace vd
