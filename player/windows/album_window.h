// One album with its tracks and related albums.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class AlbumWindow : public ui::Window {
public:
    AlbumWindow() : ui::Window(ui::WindowSpec{"专辑", {0, 0, 556, 430}, true}) {}

    ui::ListView 超级列表框专辑{*this, "超级列表框专辑", {159, 32, 378, 273}};
};

}  // namespace vd
