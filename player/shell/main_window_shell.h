// The frame around the player: the close question, the tray and its panel,
// the docking of the satellite windows, the notice pop-up, the avatar and the
// click overlay, the information centre's day and night picture, and the small
// handlers of the main window's frame controls.
#pragma once

namespace vd {

class Player;

class MainWindowShell {
public:
    explicit MainWindowShell(Player& player) : player_(player) {}

    // Connects the handlers below to the windows' events. UI thread, before the main window loads.
    void bind();

    bool askCloseOrMinimise();  // always refuses the close
    void hideToTray();
    void restoreFromTray(int operation);
    void handleTrayPanelItem(int item);
    void toggleAccountPanel();
    void dismissPopups();
    void dockSatelliteWindows();
    void placeNoticeWindow();
    void fadeOutNotice();
    void showInfoCenterDayOrNight();
    void fillTrayPanelItems();

private:
    void showMainWindowAgain();

    Player& player_;
};

}  // namespace vd
