// The player's own pictures, drawn at start-up in the sizes the windows use.
#pragma once

#include "platform/ui/types.h"

#include <string>
#include <vector>

namespace vd::artwork {

// The ten list icons, numbered 1 to 10: grey and gold headphones, grey and pink
// download arrows, grey and red hearts, the trend badge, the album avatar, the
// local-file square and the dustbin.
ui::Picture listIcon(int number);

// The transport's pictures.
enum class Transport {
    Play,
    Pause,
    PlayHovered,
    PauseHovered,  // 49 x 49
    Previous,
    PreviousHovered,
    Next,
    NextHovered,  // 49 x 49
    Repeat0,
    Repeat1,
    Repeat2,  // 19 x 17: no repeat, one song, the playlist
    Volume,   // 25 x 19
    VolumeLow,
    VolumeMedium,
    VolumeHigh,  // 53 x 41
    Waiting,     // 15 x 20
};
ui::Picture transport(Transport which);

ui::Picture trayIcon();                // 32 x 32
ui::Picture openButton(bool hovered);  // 26 x 22
ui::Picture playlistMenuButton();      // 24 x 18, a list with a small arrow
ui::Picture accountPanel(int width, int height);
ui::Picture infoPanel(int width, int height);  // the information centre's ground, in the skin's colours
// That ground with one field per value: a band from the value's place to
// `right`, its caption at the band's right end, so the value reads before it.
struct FieldCaption {
    ui::Rect value;
    int right = 0;
    std::string caption;
};
ui::Picture captionedInfoPanel(int width, int height, const std::vector<FieldCaption>& fields);
// The purchase offer (390 x 250) and the coin top-up (500 x 300) with their captions.
ui::Picture purchasePanel();
ui::Picture topUpPanel();  // the login and registration panels' ground
// The paging buttons below the catalogue lists, 315 x 35: "上一页" or "下一页",
// the name of list 1 to 5 (the previous button at page 1) and "末页" (the next
// button at the last page).
ui::Picture pageButton(bool next);
ui::Picture listNamePicture(int list);
ui::Picture lastPagePicture();      // the login and registration panels' ground
ui::Picture avatar(bool loggedIn);  // 60 x 69: a head and shoulders, on yellow while logged out
// 110 x 150: a shield with one star per level, 1 to 20; its lower right
// corner stays clear for the log-out mark beside it.
ui::Picture levelBadge(int level);
ui::Picture dayPicture();    // 386 x 183, a sunny sky
ui::Picture nightPicture();  // 386 x 183, a night sky with a moon
ui::Picture hourglass();     // 64 x 64, for a search that waits for its reply

// The album window's stand-ins for pictures that could not be fetched.
ui::Picture albumAvatar();      // 120 x 120, a head and shoulders on grey
ui::Picture albumBackground();  // 556 x 436, a dark stage with a record
// The album window's ground, 556 x 430: the cover filling it, cropped to keep
// its shape, under a dark veil so the texts and lists over it read.
ui::Picture albumGround(const ui::Picture& cover);
ui::Picture relatedAlbum();  // 75 x 59, a record on a sleeve
// 32 x 22: the ground of the collect heart, a tab that hangs from the avatar's
// lower edge, so the heart belongs to the avatar above it.
ui::Picture collectTab();

}  // namespace vd::artwork
