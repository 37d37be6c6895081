// Search results.
#pragma once

#include "platform/ui/controls.h"

namespace vd {

class SearchResultsWindow : public ui::Window {
public:
    SearchResultsWindow() : ui::Window(ui::WindowSpec{"霁风DJ音乐搜索结果", {0, 0, 338, 435}, true}) {}
};

}  // namespace vd
