// The player's nine windows.
#pragma once

#include "player/windows/album_window.h"
#include "player/windows/info_center_window.h"
#include "player/windows/launcher_update_window.h"
#include "player/windows/main_window.h"
#include "player/windows/new_download_window.h"
#include "player/windows/notice_window.h"
#include "player/windows/random_album_chart_window.h"
#include "player/windows/search_results_window.h"
#include "player/windows/tray_popup_window.h"
