// The catalogue area of the main window, built once at start-up from one
// template control of each kind: the cover strip, the six song lists with their
// paging records, the list icons, the chart icon list and the playlist tree.
#pragma once

#include "common/guarded.h"
#include "common/records.h"
#include "platform/ui/controls/image_group.h"

#include <array>

namespace vd {

class MainWindow;

// Arrays numbered from 1 as the lists and pages are; slot 0 stays unused.
template <typename T, std::size_t N>
using NumberedFrom1 = std::array<T, N + 1>;

extern Guarded<NumberedFrom1<AlbumRecord, 6>> coverBoxes;
extern Guarded<NumberedFrom1<ListPage, 6>> listPages;
extern NumberedFrom1<int, 6> treeColumns;  // written once at start-up
extern ui::ImageGroup listIcons;
extern ui::ImageGroup coverImages;

void setUpCatalogueWidgets(MainWindow& window);

}  // namespace vd
