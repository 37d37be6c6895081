// The player's own pictures, drawn at start-up in the sizes the windows use.
#pragma once

#include "platform/ui/types.h"

namespace vd::artwork {

// The ten list icons, numbered 1 to 10: grey and gold headphones, grey and pink
// download arrows, grey and red hearts, the trend badge, the album avatar, the
// local-file square and the dustbin.
ui::Picture listIcon(int number);

// The transport's pictures.
enum class Transport {
    Play, Pause, PlayHovered, PauseHovered,      // 49 x 49
    Previous, PreviousHovered, Next, NextHovered, // 49 x 49
    Repeat0, Repeat1, Repeat2,                   // 19 x 17: no repeat, one song, the playlist
    Volume,                                      // 25 x 19
    VolumeLow, VolumeMedium, VolumeHigh,         // 53 x 41
    Waiting,                                     // 15 x 20
};
ui::Picture transport(Transport which);

ui::Picture trayIcon();                 // 32 x 32
ui::Picture openButton(bool hovered);   // 26 x 22
ui::Picture playlistMenuButton();       // 24 x 18, a list with a small arrow
ui::Picture accountPanel(int width, int height);
ui::Picture infoPanel(int width, int height);  // the information centre's ground, in the skin's colours
// The purchase offer (390 x 250) and the coin top-up (500 x 300) with their captions.
ui::Picture purchasePanel();
ui::Picture topUpPanel();  // the login and registration panels' ground
// The paging buttons below the catalogue lists, 315 x 35: "上一页" or "下一页",
// the name of list 1 to 5 (the previous button at page 1) and "末页" (the next
// button at the last page).
ui::Picture pageButton(bool next);
ui::Picture listNamePicture(int list);
ui::Picture lastPagePicture();  // the login and registration panels' ground
ui::Picture avatar(bool loggedIn);      // 60 x 69: a head and shoulders, on yellow while logged out
ui::Picture levelBadge(int level);      // 110 x 150: a shield with one star per level, 1 to 20
ui::Picture dayPicture();               // 386 x 183, a sunny sky
ui::Picture nightPicture();             // 386 x 183, a night sky with a moon
ui::Picture hourglass();                // 64 x 64, for a search that waits for its reply

// The album window's stand-ins for pictures that could not be fetched.
ui::Picture albumAvatar();              // 120 x 120, a head and shoulders on grey
ui::Picture albumBackground();          // 556 x 436, a dark stage with a record
ui::Picture relatedAlbum();             // 75 x 59, a record on a sleeve

}  // namespace vd::artwork
