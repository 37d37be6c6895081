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

class CatalogueWidgets {
public:
    // UI thread, once, before any server reply can arrive.
    void setUp(MainWindow& window);

    Guarded<NumberedFrom1<AlbumRecord, 6>> coverBoxes;
    Guarded<NumberedFrom1<ListPage, 6>> listPages;
    NumberedFrom1<int, 6> treeColumns{};  // written once by setUp
    ui::ImageGroup listIcons;
    ui::ImageGroup coverImages;

private:
    void coverStrip(MainWindow& w);
    void songLists(MainWindow& w);
    void playlistTree(MainWindow& w);
};

}  // namespace vd
