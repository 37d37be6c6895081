/*
 * Holds the installed windows, which windows() throws std::logic_error for until setWindows runs,
 * and one LaterParts made on first use.
 */
#include "player/later_parts.h"
#include "player/player_windows.h"

#include <stdexcept>

namespace vd {
namespace {
PlayerWindows* installed = nullptr;
}

PlayerWindows& windows() {
    if (!installed) throw std::logic_error("the player's windows are not made yet");
    return *installed;
}

void setWindows(PlayerWindows* w) { installed = w; }

LaterParts& laterParts() {
    static LaterParts parts;
    return parts;
}

}  // namespace vd
