// Hosts the FLV movie control in an area of a window and gives typed access to
// the control's members that the player uses (Movie, AllowFullScreen,
// CallFunction, SetVariable). Nothing draws the area: the video is never shown.
#pragma once

#include "platform/flash/flash_control.h"
#include "platform/ui/window.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vd {

class FlashHost {
public:
    // The control's area in its parent; it exists once create succeeded.
    struct HostWindow {
        bool exists = false;
        ui::Rect rect;
    };

    // A null parent keeps the parent of an earlier call; without any parent nothing is
    // created and the result is false. Does not set left() .. height(). UI thread.
    bool create(ui::Window* parent, int left, int top, int width, int height);
    ui::Window* parentWindow() const { return parentWindow_; }
    HostWindow hostWindow() const { return hostWindow_; }
    void move(int left, int top, int width, int height);
    // The rectangle last given to move (0 until then).
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Without a control, writes do nothing and reads give the empty text.
    void setVariable(const std::string& name, const std::string& value);
    // The control has no readable variable member, so this read always fails: empty.
    std::string variableText(const std::string& name);
    void attachControl(std::shared_ptr<flash::FlashControl> control);
    std::shared_ptr<flash::FlashControl> control() const;
    void releaseControl();

    void setMovie(const std::string& movie);
    void setAllowFullScreen(const std::string& allow);
    std::string callFunction(const std::string& request);

private:
    mutable std::mutex lock_;  // the control reference: the play thread calls members too
    std::shared_ptr<flash::FlashControl> flashControl_;
    HostWindow hostWindow_;
    ui::Window* parentWindow_ = nullptr;
    std::int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace vd
