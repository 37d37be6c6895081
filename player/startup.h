// Bringing the player up and taking it down.
#pragma once

#include <string>

namespace vd {

struct PlayerWindows;

// The program entry after the settings are read and the UI loop and desktop are
// installed: the module start-up, then the main window is loaded (its creation
// handler is initMainWindow) and shown. The caller then runs the loop.
void startPlayer(PlayerWindows& windows);

// The main window's creation handler: every part of the player, in order.
void initMainWindow();

// The folder the player runs from: its executable's, unless a test chose another.
std::string playerFolder();
void setPlayerFolder(std::string folder);

// The launch handshake's file, "配置.ini" in the player's folder.
std::string settingsFile();
// Ends this process at once: no handler, no saving, no report.
[[noreturn]] void terminateSelf();

void initMediaEngines();
void deleteLeftoverZips();
void fetchServerTime();

// The main window's destruction handler.
void shutDownMainWindow();

}  // namespace vd
