// A picture of a window as the user sees it, for tests and for people to look at.
#pragma once

#include "platform/ui/window.h"

#include <string>

namespace vd::ui {

// Height of the caption bar drawn above a window that has a caption.
constexpr int kScreenshotCaptionHeight = 30;

// Writes the window (its attached view) to a PNG file: width × height, with a
// caption bar of kScreenshotCaptionHeight above it when the window has a
// caption. False when the window has no view or the file cannot be written. UI thread.
bool saveScreenshot(Window& window, const std::string& pngPath);

}  // namespace vd::ui
