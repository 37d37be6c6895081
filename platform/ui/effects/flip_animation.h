// The turning effect with which a window appears: the window's picture
// narrows about its vertical axis, vanishes edge-on and widens again seen
// from the other side.
#pragma once

#include <QImage>

#include <vector>

namespace vd::ui {

class Window;

// One drawn column of a frame: source column `sourceX` squeezed into the rows
// inset .. height - inset at column `left`.
struct FlipColumn {
    int left = 0;
    int inset = 0;
    int sourceX = 0;
    bool operator==(const FlipColumn&) const = default;
};

// How many columns a frame at `angle` degrees shows: width x cos(angle), cut toward zero.
int flipVisibleWidth(int width, int angle);

// The columns of one frame, left to right; empty from 90 degrees on. Columns too
// short to draw (height - 2 x inset below 1) are left out.
std::vector<FlipColumn> flipFrameColumns(int width, int height, int angle, bool direction);

// Draws one frame of `source` onto `target` (over what is there).
void drawFlipFrame(const QImage& source, int width, int height, int angle, bool direction, QImage& target);

// Plays the 20 frames on the calling thread and gives the window its own painting back.
void playFlipAnimation(Window& window, bool direction, int width, int height);

}  // namespace vd::ui
