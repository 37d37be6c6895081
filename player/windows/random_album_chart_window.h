// The random album chart window: albums of the chart below the first six.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class RandomAlbumChartWindow : public ui::Window {
public:
    RandomAlbumChartWindow() : ui::Window(ui::WindowSpec{"专辑随机榜", {0, 0, 241, 352}, true}) {}

    ui::IconList 图标列表框{*this, "图标列表框", {1, 32, 239, 318}};
};

}  // namespace vd
