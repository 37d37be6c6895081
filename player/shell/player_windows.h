// The player's nine windows, made by the program entry and kept until the end.
#pragma once

#include "player/windows/windows.h"

namespace vd {

struct PlayerWindows {
    MainWindow mainWindow;
    AlbumWindow albumWindow;
    InfoCenterWindow infoCenterWindow;
    NoticeWindow noticeWindow;
    RandomAlbumChartWindow randomAlbumChartWindow;
    NewDownloadWindow newDownloadWindow;
    SearchResultsWindow searchResultsWindow;
    LauncherUpdateWindow launcherUpdateWindow;
    TrayPopupWindow trayPopupWindow;
};

}  // namespace vd
