// File names that come from clients are never used as they stand: they are
// checked, and the files the server writes are named by it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vd::devserver {

// One plain name: 1 to 128 bytes, no "/" or "\", no control character, no
// leading dot, not "." or "..".
bool isPlainFileName(std::string_view name);

// True when `candidate`, with every "..", link and "." resolved, lies inside `folder`.
bool staysInside(const std::filesystem::path& folder, const std::filesystem::path& candidate);

// The last extension of a plain name, lower case with its dot, when it is one
// of the audio formats the player takes (".mp3", ".wav", ".flv", ...).
std::optional<std::string> audioExtension(std::string_view name);
// The same for pictures: jpg, jpeg, gif, png, bmp; the extension is given without its dot.
std::optional<std::string> pictureExtension(std::string_view extension);

}  // namespace vd::devserver
