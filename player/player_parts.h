// Binds every part of the player to its windows and fills the start-up's seams;
// the program entry calls it before startPlayer.
#pragma once

namespace vd {

struct PlayerWindows;

void bindPlayerParts(PlayerWindows& windows);

}  // namespace vd
