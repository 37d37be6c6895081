// The bar spectrum with falling peak marks: bars jump up at once and sink by 3
// pixels a frame, peak marks ride 2 pixels above the highest recent bar and sink
// by 1 pixel a frame.
#include "player/media/audio_player.h"

#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

namespace vd {
namespace {

constexpr float kMargin = 0.0000001f;

// Cut toward zero; a value that is not a number, or far off the board, stays on its edge.
int cutToInt(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -1e6, 1e6)));
}

}  // namespace

void AudioPlayer::drawSpectrum(ui::DrawingBoard& board, Handle handle, ui::Colour gradient1, ui::Colour gradient2,
                               ui::Colour barColour, int barStep) {
    if (!canvasBound) {
        canvas = board.ref();
        canvasHasPicture = !board.background().empty();
        canvasBound = true;
    }
    // Later calls paint on the first board, whatever board they pass; a board that
    // is gone is no longer painted.
    auto* bound = dynamic_cast<ui::DrawingBoard*>(ui::findControl(canvas));
    if (!bound) return;

    const int width = bound->width();
    const int height = bound->height();
    std::array<float, kBars> values{};
    // Asked before drawing: the stream is never asked under the board's lock.
    const bool haveData = fftData(handle, values) != -1;

    // One batch per frame: one lock, and one refresh of the view only when the picture changed.
    bound->draw([&](ui::DrawingBoard::Steps& strokes) {
        strokes.clear();
        strokes.setPen(barColour);
        if (!canvasHasPicture && (gradient1 != 0 || gradient2 != 0))
            strokes.gradientFill(0, 0, width, height, gradient1, gradient2);
        // A step below 1 would never leave the row of bars.
        if (!haveData || barStep < 1) return;
        int i = 0;
        for (int x = 1; x <= width; x += barStep) {
            if (i == kBars) continue;
            float& bar = barHeights[i];
            float& peak = peakHeights[i];
            ++i;
            int level = cutToInt(static_cast<double>(values[i - 1]) * height * 10);
            if (level > bar + kMargin) {
                bar = static_cast<float>(level);
                if (bar > height - 2 + kMargin) {
                    bar = static_cast<float>(height - 2);
                    peak = static_cast<float>(height);
                }
                if (bar > peak + 2 + kMargin) peak = bar + 2;
            } else {
                bar -= 3;
                peak -= 1;
                if (bar < 1 - kMargin) bar = 1;
            }
            strokes.line(x, cutToInt(height - bar), x, height);
            if (peak > 2 + kMargin) {
                int y = cutToInt(height - peak);
                strokes.line(x, y, x + 1, y);
            }
        }
    });

    if (bound != &board) bound->copyTo(board, 0, 0, ui::Rect{0, 0, width, height});
}

}  // namespace vd
