// A drawing board: an opaque raster that any thread may draw on, shown by the view.
#pragma once

#include "platform/ui/controls/basic_control.h"

#include <QImage>

namespace vd::ui {

// How a background picture smaller than its board covers it.
enum class BoardBackground {
    Tiled,  // repeated across and down, as a strip for the spectrum
    Once,   // one picture at the top left, the rest white
};

struct DrawingBoardState {
    QImage canvas;       // RGB32, the board's size
    Picture background;  // laid over the board when it is cleared
    BoardBackground fit = BoardBackground::Tiled;
    QImage backdrop;  // the background laid once over the board's size; null until needed
    QImage spare;     // draw() draws here, then it becomes the canvas; the view may still hold the old one
    Colour pen = 0;   // 0x00BBGGRR
};

class DrawingBoard : public BasicControl<DrawingBoard, DrawingBoardState, ControlKind::DrawingBoard> {
public:
    DrawingBoard(Window& w, std::string name, Rect r);

    Picture background() const {
        return read([](const State& s) { return s.background; });
    }
    void setBackground(Picture p, BoardBackground fit = BoardBackground::Tiled);
    Colour pen() const {
        return read([](const State& s) { return s.pen; });
    }
    void setPen(Colour c) {
        write([&](State& s) { s.pen = c; });
    }

    // Clears to the background picture, or to white without one.
    void clear();
    // A line in the pen colour from (x1, y1) up to but not including (x2, y2).
    void line(int x1, int y1, int x2, int y2);
    // Fills left <= x < right, top <= y < bottom with the pen colour.
    void fillRect(int left, int top, int right, int bottom);
    // Fills the rectangle with a top-to-bottom gradient from c1 to c2.
    void gradientFill(int left, int top, int right, int bottom, Colour c1, Colour c2);
    // Copies a rectangle of this board onto `target` at (x, y).
    void copyTo(DrawingBoard& target, int x, int y, Rect source) const;
    // Draws a picture at (x, y).
    void drawPicture(const Picture& picture, int x, int y);

    // The same steps, several at once: drawn under one lock and shown with one
    // refresh of the view, or none when the pixels came out as they were. On the
    // UI thread the view is refreshed before draw() returns. The steps must not
    // call the board itself.
    class Steps {
    public:
        void setPen(Colour c) { s_.pen = c; }
        void clear();
        void line(int x1, int y1, int x2, int y2);
        void gradientFill(int left, int top, int right, int bottom, Colour c1, Colour c2);

    private:
        friend class DrawingBoard;
        explicit Steps(State& s) : s_(s) {}
        // Before a step that draws over the picture: the buffer gets the picture shown.
        void takeOver();
        State& s_;
        bool drawn_ = false;
    };
    template <class F>
    void draw(F&& steps) {
        bool changed = writeQuietly([&](State& s) {
            beginSteps(s);
            Steps board(s);
            steps(board);
            return endSteps(s, board.drawn_);
        });
        if (changed) changedAtOnce();
    }

    // The pixels as they are now (0x00BBGGRR), for tests and the view.
    Colour pixel(int x, int y) const;
    QImage image() const {
        return read([](const State& s) { return s.canvas; });
    }

private:
    void fitCanvas(State& s) const;
    void beginSteps(State& s) const;
    // Whether the pixels changed.
    static bool endSteps(State& s, bool drawn);
};

}  // namespace vd::ui
