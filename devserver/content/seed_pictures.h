// The generated pictures: avatars (PNG, 120 x 120) and album covers (JPEG, 556 x 430).
#pragma once

#include <optional>
#include <string>

namespace vd::devserver {

std::optional<std::string> avatarPicture(long long seed);
std::optional<std::string> coverPicture(long long seed);

}  // namespace vd::devserver
