// Stands in for a window's view and runs a check the first time an effect
// takes the window's picture, on the effect's thread.
#pragma once

#include "platform/ui/window.h"

#include <functional>
#include <utility>

namespace vd::test {

class CaptureHook final : public ui::WindowView {
public:
    CaptureHook(ui::Window& window, std::function<void()> atCapture)
        : window_(window), atCapture_(std::move(atCapture)) {
        window_.setView(this);
    }
    ~CaptureHook() override { window_.setView(nullptr); }
    CaptureHook(const CaptureHook&) = delete;
    CaptureHook& operator=(const CaptureHook&) = delete;

    void refresh() override {}
    void controlAdded(ui::Control&) override {}
    QImage capture() override {
        if (auto check = std::exchange(atCapture_, nullptr)) check();
        return {};
    }

private:
    ui::Window& window_;
    std::function<void()> atCapture_;
};

}  // namespace vd::test
